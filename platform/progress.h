#pragma once
// The main window's progress bar as the copy loops see it.

namespace kolvi {

class Progress {
  public:
    virtual ~Progress() = default;
    virtual int Min() const = 0;
    virtual int Max() const = 0;
    virtual int Position() const = 0;
    virtual void SetPosition(int position) = 0;
    virtual int Step() const = 0;
    virtual void SetStep(int step) = 0;
    virtual void SetVisible(bool visible) = 0;

    // Advances by one step; a step that would pass the maximum starts again from the minimum.
    void StepIt() {
        int next = Position() + Step();
        SetPosition(next > Max() ? Min() : next);
    }
    // Steps once for each of count blocks that one call moved: the bar passes through the
    // values it would have had block by block and ends where they would have left it.
    void StepBy(long long count) {
        for (; count > 0; --count) StepIt();
    }
};

}  // namespace kolvi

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
};

}  // namespace kolvi

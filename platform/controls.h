#pragma once
// The controls that the windows' handlers touch, as small interfaces with no toolkit
// behind them: each front end implements them on its own widgets, and tests on plain
// objects. Events are plain calls: a front end runs a control's handler (through
// RunHandler) when the user acts, and a handler that changes a field runs that field's
// change handler directly, so its failure reaches the caller like any other.
#include <functional>
#include <string>
#include <vector>

namespace kolvi {

// A single-line text field. Texts are UTF-8.
class TextField {
  public:
    virtual ~TextField() = default;
    virtual std::string Text() const = 0;
    // Sets the text; when it differs from what the field holds, the change handler runs.
    void SetText(const std::string& text) {
        if (text == Text()) return;
        Show(text);
        Changed();
    }
    // Runs the change handler; front ends call it after the user changed the text.
    void Changed() {
        if (OnChange) OnChange();
    }
    std::function<void()> OnChange;

  protected:
    // Puts text into the field without telling anybody.
    virtual void Show(const std::string& text) = 0;
};

// A caption that sizes itself to its text.
class Caption {
  public:
    virtual ~Caption() = default;
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
};

class CheckBox {
  public:
    virtual ~CheckBox() = default;
    virtual bool Checked() const = 0;
};

// A push button: the front end runs OnClick when it is pressed.
class Button {
  public:
    virtual ~Button() = default;
    std::function<void()> OnClick;
};

// The pages of a window; OnChange runs only when the user switches pages.
class PageControl {
  public:
    virtual ~PageControl() = default;
    virtual int ActivePage() const = 0;
    std::function<void()> OnChange;
};

// A window shown modally, as a dialog.
class ModalWindow {
  public:
    virtual ~ModalWindow() = default;
    // Returns when the window is closed.
    virtual void ShowModal() = 0;
    virtual void Close() = 0;
    // Runs each time the window is about to show.
    std::function<void()> OnShow;
};

// A list of drives; OnSelect runs with the drive the user picked.
class DriveList {
  public:
    virtual ~DriveList() = default;
    virtual void SetDrives(const std::vector<std::string>& drives) = 0;
    virtual void SetCurrent(const std::string& drive) = 0;
    std::function<void(const std::string& drive)> OnSelect;
};

// One line of a folder list: a folder at a depth, open (on the way to the current folder)
// or closed (inside it).
struct FolderEntry {
    std::string path;
    std::string name;
    int level = 0;
    bool open = false;
    bool operator==(const FolderEntry&) const = default;
};

// A folder list; OnOpen runs with the folder the user opened (not merely highlighted).
class FolderList {
  public:
    virtual ~FolderList() = default;
    virtual void SetEntries(const std::vector<FolderEntry>& entries, int current) = 0;
    std::function<void(const std::string& path)> OnOpen;
};

}  // namespace kolvi

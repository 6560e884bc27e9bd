#pragma once
// Plain stand-ins for the controls of the window logic: they hold what a widget would show
// and record what tests look at. No toolkit.
#include <functional>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/progress.h"

namespace kolvi::test {

// Holds text as a real field does: bytes that are not UTF-8 cannot stand in it and show
// as replacement characters.
class FakeTextField : public TextField {
  public:
    std::string Text() const override { return text_; }
    // The user changes the text: the change handler runs only on a real change.
    void UserTypes(const std::string& text) {
        if (AsShown(text) == text_) return;
        text_ = AsShown(text);
        Changed();
    }

  protected:
    void Show(const std::string& text) override { text_ = AsShown(text); }

  private:
    // Each byte that does not belong to a well-formed UTF-8 character becomes U+FFFD.
    static std::string AsShown(const std::string& bytes) {
        std::string text;
        for (std::size_t i = 0; i < bytes.size();) {
            const auto lead = static_cast<unsigned char>(bytes[i]);
            const std::size_t length = lead < 0x80           ? 1
                                       : (lead >> 5) == 0x06 ? 2
                                       : (lead >> 4) == 0x0E ? 3
                                       : (lead >> 3) == 0x1E ? 4
                                                             : 0;
            bool whole = length > 0 && i + length <= bytes.size();
            for (std::size_t k = 1; whole && k < length; ++k)
                whole = (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80;
            if (whole) {
                text.append(bytes, i, length);
                i += length;
            } else {
                text += "\xEF\xBF\xBD";
                ++i;
            }
        }
        return text;
    }

    std::string text_;
};

class FakeCaption : public Caption {
  public:
    explicit FakeCaption(std::string text = {}) : text_(std::move(text)) {}
    std::string Text() const override { return text_; }
    void SetText(const std::string& text) override { text_ = text; }

  private:
    std::string text_;
};

class FakeCheckBox : public CheckBox {
  public:
    bool Checked() const override { return checked; }
    bool checked = false;
};

class FakePageControl : public PageControl {
  public:
    int ActivePage() const override { return page; }
    int page = 0;
};

// Records every position it takes, as a bar's value-changed signal would.
class FakeProgress : public Progress {
  public:
    int Min() const override { return 0; }
    int Max() const override { return 10000; }
    int Position() const override { return position_; }
    void SetPosition(int position) override {
        if (position == position_) return;
        position_ = position;
        values.push_back(position);
        if (onMove) onMove();
    }
    int Step() const override { return step_; }
    void SetStep(int step) override { step_ = step; }
    void SetVisible(bool visible) override { this->visible = visible; }

    std::vector<int> values;
    bool visible = true;
    std::function<void()> onMove;

  private:
    int position_ = 0;
    int step_ = 10;
};

// Shown modally: runs whileShown, then closes unless whileShown closed it already.
class FakeModalWindow : public ModalWindow {
  public:
    void ShowModal() override {
        visible = true;
        if (OnShow) OnShow();
        ++shown;
        if (whileShown) whileShown();
        visible = false;
    }
    void Close() override { visible = false; }

    bool visible = false;
    int shown = 0;
    std::function<void()> whileShown;
};

class FakeDriveList : public DriveList {
  public:
    void SetDrives(const std::vector<std::string>& list) override { drives = list; }
    void SetCurrent(const std::string& drive) override { current = drive; }
    std::vector<std::string> drives;
    std::string current;
};

class FakeFolderList : public FolderList {
  public:
    void SetEntries(const std::vector<FolderEntry>& list, int at) override {
        entries = list;
        current = at;
    }
    std::vector<FolderEntry> entries;
    int current = -1;
};

}  // namespace kolvi::test

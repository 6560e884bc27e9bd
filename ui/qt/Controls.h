#pragma once
// The window logic's controls on Qt widgets. Each adapter runs its control's handler
// through the handler guard when the user acts; a text set by a handler is shown without
// a signal, since the logic runs the change handler itself.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <functional>

#include "platform/controls.h"
#include "platform/dialogs.h"

namespace kolvi {

class QtTextField : public TextField {
  public:
    QtTextField(QLineEdit* edit, Dialogs& dialogs);
    // The bytes last set while the field still shows them (a path whose name is not UTF-8
    // among them), else what it shows.
    std::string Text() const override;

  protected:
    void Show(const std::string& text) override;

  private:
    QLineEdit* edit_;
};

// A label sized to its text, 20 pixels high; placed() runs after every change, for
// captions whose place depends on another's width.
class QtCaption : public Caption {
  public:
    explicit QtCaption(QLabel* label) : label_(label) {}
    std::string Text() const override { return label_->text().toStdString(); }
    void SetText(const std::string& text) override;
    std::function<void()> placed;

  private:
    QLabel* label_;
};

// Sets the figure's face to base, or to a smaller size of it where the text would not fit
// in room pixels, and sizes the label to the text: the figure shows whole.
void FitFigure(QLabel* label, const QFont& base, int room);

class QtCheckBox : public CheckBox {
  public:
    explicit QtCheckBox(QCheckBox* box) : box_(box) {}
    bool Checked() const override { return box_->isChecked(); }

  private:
    QCheckBox* box_;
};

class QtButton : public Button {
  public:
    QtButton(QPushButton* button, Dialogs& dialogs);
};

class QtPageControl : public PageControl {
  public:
    // Connect after the first page is set: only a user's switch runs the handler.
    QtPageControl(QTabWidget* pages, Dialogs& dialogs);
    int ActivePage() const override { return pages_->currentIndex(); }

  private:
    QTabWidget* pages_;
};

class QtModalWindow : public ModalWindow {
  public:
    explicit QtModalWindow(QDialog* dialog) : dialog_(dialog) {}
    void ShowModal() override { dialog_->exec(); }
    void Close() override { dialog_->close(); }

  private:
    QDialog* dialog_;
};

class QtDriveList : public DriveList {
  public:
    QtDriveList(QComboBox* box, Dialogs& dialogs);
    void SetDrives(const std::vector<std::string>& drives) override;
    void SetCurrent(const std::string& drive) override;

  private:
    QComboBox* box_;
};

// Each entry keeps its folder's path (as bytes) in Qt::UserRole.
class QtFolderList : public FolderList {
  public:
    QtFolderList(QListWidget* list, Dialogs& dialogs);
    void SetEntries(const std::vector<FolderEntry>& entries, int current) override;

  private:
    QListWidget* list_;
};

}  // namespace kolvi

#pragma once
#include <QString>
#include <QStringList>

#include "platform/dialogs.h"

class QMessageBox;
class QWidget;

namespace kolvi {

// Message boxes with the captions, icons and buttons of the program's conventions:
// Enter presses the default (OK or Yes), Esc and closing answer No (OK in an OK box).
class QtDialogs : public Dialogs {
  public:
    // errorCaption: the caption of the error box, the application's title.
    explicit QtDialogs(const char* errorCaption) : errorCaption_(QString::fromUtf8(errorCaption)) {}

    MsgAnswer Message(MsgKind kind, MsgButtons buttons, const std::string& text) override;
    void Error(const std::string& message) override;
    std::optional<std::string> OpenFile(const std::string& filter,
                                        const std::string& initialPath) override;

    // Builds the box that Message shows, for tests that drive a real box.
    static QMessageBox* MakeBox(MsgKind kind, MsgButtons buttons, const std::string& text);
    static MsgAnswer AnswerOf(QMessageBox& box);
    // "description|pattern" as a QFileDialog name filter; "*.*" means every file here.
    static QString QtFilter(const std::string& filter);
    // The file-name patterns of a "description|pattern" filter, as the dialog applies them.
    static QStringList Patterns(const std::string& filter);

  private:
    QString errorCaption_;
};

// The window boxes and the open dialog stand over when no modal window (the chooser) is
// open: the main window.
void SetBoxOwner(QWidget* window);

// Loads Qt's own texts (file dialog, edit menus) in Simplified Chinese, the program's
// language, whatever the locale. Returns false when the translation is not installed.
bool InstallQtTranslation();

}  // namespace kolvi

/*
 * Keeps a path field's bytes beside its text. ShowPathBytes stores the bytes and their readable
 * form as two properties of the QLineEdit, and PathFieldText returns those bytes only while the
 * field still shows that form. LocalPathBytes goes the other way, rebuilding the bytes of a path
 * Qt names by asking the file system, name by name.
 */
#include "ui/qt/PathText.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QFile>
#include <QLineEdit>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

#include "platform/convert.h"

namespace kolvi {
namespace {

constexpr char kBytes[] = "kolviPathBytes", kShown[] = "kolviPathShown";

// A name counts as UTF-8 only when decoding and re-encoding it gives back the same bytes;
// otherwise ForeignTextToUtf8 is tried, and the lossy UTF-8 reading is the last resort.
QString ShownName(const std::string& name) {
    const QString utf8 = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    if (utf8.toStdString() == name) return utf8;
    if (const auto text = ForeignTextToUtf8(name)) return QString::fromStdString(*text);
    return utf8;
}

// Starts with one empty part, so "/a//b" gives "", "a", "", "b", and joining them with slashes
// restores every separator.
std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> parts(1);
    for (char c : path) {
        if (c == '/') parts.emplace_back();
        else parts.back() += c;
    }
    return parts;
}

}  // namespace

QString ShownPath(const std::string& bytes) {
    QString shown;
    bool first = true;
    for (const std::string& part : Split(bytes)) {
        if (!first) shown += u'/';
        shown += ShownName(part);
        first = false;
    }
    return shown;
}

void ShowPathBytes(QLineEdit* edit, const std::string& bytes, bool notify) {
    const QString shown = ShownPath(bytes);
    // Stored before setText, so a change handler run by notify already gets the new bytes from
    // PathFieldText.
    edit->setProperty(kBytes, QByteArray::fromStdString(bytes));
    edit->setProperty(kShown, shown);
    if (notify) {
        edit->setText(shown);
    } else {
        const bool blocked = edit->blockSignals(true);
        edit->setText(shown);
        edit->blockSignals(blocked);
    }
}

std::string PathFieldText(const QLineEdit* edit) {
    const QVariant shown = edit->property(kShown);
    if (shown.isValid() && shown.toString() == edit->text())
        return edit->property(kBytes).toByteArray().toStdString();
    return edit->text().toStdString();
}

std::string LocalPathBytes(const QString& path) {
    const QStringList names = path.split(u'/');
    std::string bytes;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        // For "/a/b" the first name is empty, so the second is looked up in "/".
        const std::string folder = bytes.empty() ? (i == 0 ? "" : "/") : bytes;
        std::string chosen = QFile::encodeName(name).toStdString();
        struct stat st;
        const std::string direct = (i == 0 ? "" : bytes + "/") + chosen;
        // Only names after the first are checked; lstat counts a link as existing even when its
        // target does not.
        if (i > 0 && !name.isEmpty() && ::lstat(direct.c_str(), &st) != 0) {
            // Qt's text for this name is not its bytes: find the entry shown as it.
            std::vector<std::string> matches;
            // If the folder cannot be opened, the loop never runs and there is no match.
            const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "/" : folder.c_str()),
                                                          ::closedir);
            while (dir) {
                const dirent* entry = ::readdir(dir.get());
                if (!entry) break;
                const std::string entryName = entry->d_name;
                if (QFile::decodeName(entryName.c_str()) == name || ShownName(entryName) == name)
                    matches.push_back(entryName);
            }
            // Zero or several matches keep Qt's encoding; the chosen bytes become the folder the
            // next name is looked up in.
            if (matches.size() == 1) chosen = matches.front();
        }
        bytes = i == 0 ? chosen : bytes + "/" + chosen;
    }
    return bytes;
}

}  // namespace kolvi

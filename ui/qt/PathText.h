#pragma once
// Paths keep their bytes between the system and the window logic, whatever Qt makes of
// them. A name that is not UTF-8 (a GBK name unpacked from a Chinese Windows zip) has no
// QString that turns back into its bytes: the field shows it readably and remembers the
// bytes it stands for.
#include <QString>
#include <string>

class QLineEdit;

namespace kolvi {

// A path's bytes as text to show: each name that is UTF-8 as it is, any other read as
// GB18030 where it fits, else with replacement characters.
QString ShownPath(const std::string& bytes);

// Shows bytes in the field and remembers them: PathFieldText gives them back for as long
// as the field shows what they were shown as. With notify the field's change handler runs,
// as for typing.
void ShowPathBytes(QLineEdit* edit, const std::string& bytes, bool notify);
// The bytes the field stands for: those last shown while it still shows them, else its
// text as UTF-8.
std::string PathFieldText(const QLineEdit* edit);

// The bytes of the existing file or folder Qt names by path (from its file dialog, which
// reads names that are not UTF-8 with replacement characters): each name whose bytes Qt's
// own encoding does not find is looked up in its folder among the entries Qt would show
// as it. A name no entry, or more than one, matches keeps Qt's encoding.
std::string LocalPathBytes(const QString& path);

}  // namespace kolvi

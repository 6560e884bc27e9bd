#pragma once
class QLineEdit;

namespace kolvi {

// A local file or folder dragged from a file manager onto edit puts its path into the
// field, as typing it would (the field's change handler runs). Other drops are left to
// the field.
void AcceptDroppedPaths(QLineEdit* edit);

}  // namespace kolvi

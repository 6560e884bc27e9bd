/*
 * Lets a line edit take a path dropped from a file manager. An event filter owned by the edit
 * accepts drags whose first item is a local file, unless the edit is read-only. On drop, it writes
 * that path into the edit. Any other event passes on to the edit unfiltered.
 */
#include "platform/qt/PathDrop.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QObject>
#include <QUrl>

namespace kolvi {
namespace {

// The path of the first dropped item when it is a local one; file managers offer it as a
// file: URL, which names no file as text.
QString LocalPath(const QMimeData* data) {
    if (!data || !data->hasUrls() || data->urls().isEmpty()) return {};
    const QUrl url = data->urls().first();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

class PathDrop : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (!edit) return false;
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                auto* drag = static_cast<QDragMoveEvent*>(event);
                // Returning false lets the event reach the edit as if no filter were installed.
                if (LocalPath(drag->mimeData()).isEmpty() || edit->isReadOnly()) return false;
                drag->acceptProposedAction();
                return true;
            }
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(event);
                const QString path = LocalPath(drop->mimeData());
                if (path.isEmpty() || edit->isReadOnly()) return false;
                drop->acceptProposedAction();
                edit->setFocus(Qt::OtherFocusReason);
                // setText replaces the whole field rather than inserting at the drop point, and it
                // emits the edit's change signals.
                edit->setText(path);
                return true;
            }
            default:
                return false;
        }
    }
};

}  // namespace

void AcceptDroppedPaths(QLineEdit* edit) {
    edit->setAcceptDrops(true);
    // The filter is parented to the edit, so it is destroyed with it.
    edit->installEventFilter(new PathDrop(edit));
}

}  // namespace kolvi

#include "ui/qt/PathDrop.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QObject>
#include <QUrl>
#include <string>

#include "ui/qt/PathText.h"

namespace kolvi {
namespace {

// The path of the first dropped item when it is a local one, as its bytes; file managers
// offer it as a file: URL, whose escapes hold the bytes of a name that is not UTF-8.
std::string LocalPath(const QMimeData* data) {
    if (!data || !data->hasUrls() || data->urls().isEmpty()) return {};
    const QUrl url = data->urls().first();
    if (!url.isLocalFile()) return {};
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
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
                if (LocalPath(drag->mimeData()).empty() || edit->isReadOnly()) return false;
                drag->acceptProposedAction();
                return true;
            }
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(event);
                const std::string path = LocalPath(drop->mimeData());
                if (path.empty() || edit->isReadOnly()) return false;
                drop->acceptProposedAction();
                edit->setFocus(Qt::OtherFocusReason);
                ShowPathBytes(edit, path, true);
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
    edit->installEventFilter(new PathDrop(edit));
}

}  // namespace kolvi

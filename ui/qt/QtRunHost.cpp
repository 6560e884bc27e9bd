/*
 * Runs work on a worker thread while the host's thread spins a local event loop, so the window
 * keeps painting and can show questions. While running_ is set, an application-wide event filter
 * drops input aimed at the host's window. Call runs a function on the host's thread and blocks the
 * worker until it returns, carrying any exception back. Post queues a function without waiting.
 * Run rethrows a worker's failure only after the loop has ended and the thread has joined.
 */
#include "ui/qt/QtRunHost.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <exception>
#include <thread>

namespace kolvi {

QtRunHost::QtRunHost(QWidget* window) : QObject(window), window_(window) {}

void QtRunHost::Run(const std::function<void()>& work) {
    std::exception_ptr failure;
    QEventLoop loop;
    running_ = true;
    // The filter goes in before the worker starts, so no input reaches the window from the run's
    // first event on.
    qApp->installEventFilter(this);
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Queued behind everything the run posted, so the bar has taken every value.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Returns only on the queued quit the worker posts as its last act.
    loop.exec();
    worker.join();
    qApp->removeEventFilter(this);
    running_ = false;
    // The filter is already removed here, so the window takes input again even when the work
    // failed.
    if (failure) std::rethrow_exception(failure);
}

void QtRunHost::Call(const std::function<void()>& fn) {
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        this,
        [&] {
            try {
                fn();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    // The blocking call returns only after fn has run, so failure is settled by now.
    if (failure) std::rethrow_exception(failure);
}

void QtRunHost::Post(std::function<void()> fn) {
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

bool QtRunHost::eventFilter(QObject* watched, QEvent* event) {
    // Everything passes outside a run, after the window is destroyed (window_ is then null), and
    // for non-widget objects.
    if (!running_ || !window_ || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != window_) return false;  // the run's questions take input
    switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Accepted, it keeps the window's shortcuts (Alt+C, ...) from firing.
            event->accept();
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            // Returning true drops the event; close and paint events fall to default and pass.
            return true;
        default:
            return false;
    }
}

}  // namespace kolvi

#include "WindowGone.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define SUMCROW_WATCH_XCB 1
#endif

namespace {

#ifdef SUMCROW_WATCH_XCB

// Looks at every X event before Qt handles it, for the DestroyNotify of one
// window (Qt selects structure events on its top-level windows, so they come).
class DestroyedWindowFilter : public QAbstractNativeEventFilter {
public:
    DestroyedWindowFilter(QWidget *window, std::function<void()> gone)
        : window(window), gone(std::move(gone)) {}

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t" || !window)
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY)
            return false;
        const auto *destroyed = static_cast<const xcb_destroy_notify_event_t *>(message);
        if (destroyed->window != xcb_window_t(window->internalWinId()))
            return false;
        // Answered once the event has been handled, outside the filter.
        QTimer::singleShot(0, window, gone);
        window = nullptr;
        return false;
    }

private:
    QPointer<QWidget> window;
    std::function<void()> gone;
};

#endif

} // namespace

void WatchForDestroyedWindow(QWidget *window, std::function<void()> gone)
{
#ifndef SUMCROW_WATCH_XCB
    Q_UNUSED(window);
    Q_UNUSED(gone);
#else
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto *filter = new DestroyedWindowFilter(window, std::move(gone));
    QCoreApplication::instance()->installNativeEventFilter(filter);
    QObject::connect(window, &QObject::destroyed, [filter] {
        QCoreApplication::instance()->removeNativeEventFilter(filter);
        delete filter;
    });
#endif
}

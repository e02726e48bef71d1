// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The boxes' attachment under GNOME's compositor (attached_boxes.h), in a
// module of its own that the program loads only under Wayland: the
// protocol's code refers to data of the Wayland client library, so linked
// into the program it would map that library on X11 as well.
#include "gtk_shell-client-protocol.h"

#include <QGuiApplication>
#include <QHash>
#include <QPlatformSurfaceEvent>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <algorithm>
#include <cstring>
#include <wayland-client.h>

namespace desktop {

namespace {

struct Found
{
    gtk_shell1 *shell = nullptr;
};

void global(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t version)
{
    if (std::strcmp(interface, gtk_shell1_interface.name) != 0)
        return;
    const auto bound = std::min<uint32_t>(version, gtk_shell1_interface.version);
    static_cast<Found *>(data)->shell =
        static_cast<gtk_shell1 *>(wl_registry_bind(registry, name, &gtk_shell1_interface, bound));
}

void globalRemove(void *, wl_registry *, uint32_t) {}

const wl_registry_listener registryListener = {global, globalRemove};

// A window the program shows modally over another one: a message box.
bool isBox(const QWindow *window)
{
    return window->transientParent() && window->modality() != Qt::NonModal;
}

// Watches the program's windows for boxes, which it tells the compositor
// about through its gtk_shell1 before their first frame: the compositor
// places a window when the first frame comes. The global is looked for at
// the first box, not at the start. It is bound on a queue of its own, so
// that the toolkit never sees its events, and lives as long as the
// connection: the toolkit closes that when the program ends.
class BoxAttacher : public QObject
{
public:
    explicit BoxAttacher(QObject *parent)
        : QObject(parent)
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWindowType())
            return false;
        auto *const window = static_cast<QWindow *>(watched);
        if (event->type() == QEvent::Expose && isBox(window) && !m_boxes.contains(window))
            attach(window);
        else if (event->type() == QEvent::PlatformSurface
                 && static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType()
                        == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
            release(window);
        return false;
    }

private:
    bool findShell()
    {
        if (m_looked)
            return m_shell != nullptr;
        m_looked = true;
        QPlatformNativeInterface *const native = QGuiApplication::platformNativeInterface();
        m_display = native ? static_cast<wl_display *>(native->nativeResourceForIntegration("wl_display")) : nullptr;
        if (!m_display)
            return false;
        m_queue = wl_display_create_queue(m_display);
        auto *const wrapper = static_cast<wl_display *>(wl_proxy_create_wrapper(m_display));
        wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(wrapper), m_queue);
        wl_registry *const registry = wl_display_get_registry(wrapper);
        wl_proxy_wrapper_destroy(wrapper);
        Found found;
        wl_registry_add_listener(registry, &registryListener, &found);
        wl_display_roundtrip_queue(m_display, m_queue);
        wl_registry_destroy(registry);
        m_shell = found.shell;
        return m_shell != nullptr;
    }

    void attach(QWindow *box)
    {
        if (!findShell())
            return;
        auto *const surface = static_cast<wl_surface *>(
            QGuiApplication::platformNativeInterface()->nativeResourceForWindow("surface", box));
        if (!surface)
            return;
        // The toolkit tells the compositor the box's fixed size without the
        // frame it draws around it, and the compositor centres a box of
        // that size: the largest size is given with the frame.
        box->setMaximumSize(box->size().grownBy(box->frameMargins()));
        gtk_surface1 *const gtkSurface = gtk_shell1_get_gtk_surface(m_shell, surface);
        gtk_surface1_set_modal(gtkSurface);
        m_boxes.insert(box, gtkSurface);
        wl_display_flush(m_display);
        // Nothing listens to the compositor's events for these; they are
        // only taken off the queue.
        wl_display_dispatch_queue_pending(m_display, m_queue);
    }

    void release(QWindow *box)
    {
        gtk_surface1 *const gtkSurface = m_boxes.take(box);
        if (!gtkSurface)
            return;
        if (wl_proxy_get_version(reinterpret_cast<wl_proxy *>(gtkSurface)) >= GTK_SURFACE1_RELEASE_SINCE_VERSION)
            gtk_surface1_release(gtkSurface);
        else
            gtk_surface1_destroy(gtkSurface);
        wl_display_dispatch_queue_pending(m_display, m_queue);
    }

    bool m_looked = false;
    wl_display *m_display = nullptr;
    wl_event_queue *m_queue = nullptr;
    gtk_shell1 *m_shell = nullptr;
    QHash<QWindow *, gtk_surface1 *> m_boxes;
};

} // namespace

} // namespace desktop

// The module's one entry, looked up by name when it is loaded under Wayland.
extern "C" Q_DECL_EXPORT void termika_attach_boxes()
{
    qApp->installEventFilter(new desktop::BoxAttacher(qApp));
}

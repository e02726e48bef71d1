// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "startup_feedback.h"

#include <QByteArray>
#include <QGuiApplication>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace desktop {

namespace {

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, false, std::strlen(name), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// A value of the message, with the blanks, quotes and backslashes of the
// startup notification's message format escaped.
QByteArray escaped(const QByteArray &value)
{
    QByteArray text;
    for (const char c : value) {
        if (c == ' ' || c == '"' || c == '\\')
            text += '\\';
        text += c;
    }
    return text;
}

} // namespace

void endStartupFeedback(const QByteArray &startupId)
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *const connection = x11 ? x11->connection() : nullptr;
    if (!connection || startupId.isEmpty())
        return;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t begin = atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(connection, "_NET_STARTUP_INFO");
    if (begin == xcb_atom_t(XCB_ATOM_NONE) || more == xcb_atom_t(XCB_ATOM_NONE))
        return;
    // The message goes to the root window in pieces of 20 bytes, its closing
    // NUL included, the first under its own type.
    const QByteArray message = "remove: ID=" + escaped(startupId) + '\0';
    for (qsizetype sent = 0; sent < message.size(); sent += 20) {
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = root;
        event.type = sent == 0 ? begin : more;
        std::memcpy(event.data.data8, message.constData() + sent, std::min<qsizetype>(20, message.size() - sent));
        xcb_send_event(connection, false, root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char *>(&event));
    }
    xcb_flush(connection);
}

} // namespace desktop

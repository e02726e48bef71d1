// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "single_instance.h"

#include "companion_file.h"
#include "form.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QThread>

namespace rt {

namespace {

const char *const ObjectPath = "/io/github/termika/Termika";
const char *const Interface = "io.github.termika.Termika";
// The run that holds the file answers at once; a little longer only for a
// busy machine.
constexpr int CallTimeoutMs = 5000;
// How long a start waits for a holder that began at the same moment to
// reach the bus, and how often it asks meanwhile.
constexpr int AppearTimeoutMs = 3000;
constexpr int AppearIntervalMs = 50;

QDBusConnection bus()
{
    return QDBusConnection::sessionBus();
}

} // namespace

SingleInstance::SingleInstance(const QString &dataFile, QObject *parent)
    : QObject(parent)
    , m_realPath(realFilePath(dataFile))
    , m_claim(m_realPath)
{
}

SingleInstance::~SingleInstance()
{
    if (m_busThread)
        m_busThread->wait();
}

QString SingleInstance::serviceName() const
{
    // A bus name element must not begin with a digit.
    return QLatin1String(Interface) + QLatin1String(".f") + fileKey(m_realPath);
}

FileClaim::Result SingleInstance::claim()
{
    const FileClaim::Result result = m_claim.take();
    if (result == FileClaim::Result::Held) {
        // Reaching the bus takes a few milliseconds that the window's start
        // need not wait for; calls to Activate still arrive in this thread.
        m_busThread.reset(QThread::create([this] { offerOnBus(); }));
        m_busThread->start();
    }
    return result;
}

bool SingleInstance::bringOtherRunToFront()
{
    if (!bus().isConnected())
        return false;
    // Only a run of this user on this machine can be on this bus; for any
    // other holder one question is enough.
    const QDeadlineTimer deadline(holder().onThisMachineAsMe() || !holder().known ? AppearTimeoutMs : 0);
    for (;;) {
        if (askOtherRun())
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(AppearIntervalMs);
    }
}

bool SingleInstance::askOtherRun()
{
    if (!bus().isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName(), QLatin1String(ObjectPath),
                                                       QLatin1String(Interface), QStringLiteral("Activate"));
    const QDBusMessage reply = bus().call(call, QDBus::Block, CallTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

void SingleInstance::offerOnBus()
{
    if (!bus().isConnected())
        return;
    if (bus().registerObject(QLatin1String(ObjectPath), this, QDBusConnection::ExportScriptableSlots))
        bus().registerService(serviceName());
}

void SingleInstance::Activate()
{
    // The window, and above it an open message box, which holds the input.
    QWidgetList windows;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<Form *>(w) && w->isVisible())
            windows.prepend(w);
    }
    if (QWidget *modal = QApplication::activeModalWidget())
        windows.append(modal);
    for (QWidget *w : windows) {
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        w->raise();
        w->activateWindow();
    }
}

} // namespace rt

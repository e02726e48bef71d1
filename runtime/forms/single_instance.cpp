// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "single_instance.h"

#include "companion_file.h"
#include "dialogs.h"
#include "drive_path.h"
#include "form.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QLockFile>
#include <QThread>

namespace rt {

namespace {

const char *const ObjectPath = "/io/github/termika/Termika";
const char *const Interface = "io.github.termika.Termika";
// The run that holds the file answers at once; a little longer only for a
// busy machine.
constexpr int CallTimeoutMs = 5000;
constexpr int ExitAlreadyOpen = 1;

QDBusConnection bus()
{
    return QDBusConnection::sessionBus();
}

} // namespace

SingleInstance::SingleInstance(const QString &dataFile, QObject *parent)
    : QObject(parent)
    , m_realPath(realFilePath(resolveDrivePath(dataFile)))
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

bool SingleInstance::claim(const QString &alreadyOpen)
{
    if (lock()) {
        // Reaching the bus takes a few milliseconds that the window's start
        // need not wait for; calls to Activate still arrive in this thread.
        m_busThread.reset(QThread::create([this] { offerOnBus(); }));
        m_busThread->start();
        return true;
    }
    if (askOtherRun()) {
        m_exitCode = 0;
        return false;
    }
    msgBox(alreadyOpen, OkOnly);
    m_exitCode = ExitAlreadyOpen;
    return false;
}

bool SingleInstance::lock()
{
    for (const QString &path :
         {companionFile(m_realPath, QStringLiteral("lock")), stateFile(m_realPath, QStringLiteral("lock"))}) {
        if (path.startsWith(stateDirectory()))
            makeStateDirectory();
        auto lockFile = std::make_unique<QLockFile>(path);
        // Only a run that is gone leaves a stale lock; one that has been
        // open for days is not stale.
        lockFile->setStaleLockTime(0);
        if (lockFile->tryLock(0)) {
            m_lock = std::move(lockFile);
            return true;
        }
        if (lockFile->error() == QLockFile::LockFailedError)
            return false;
    }
    // Where no lock can be made at all, the file is edited unguarded, as
    // it always was.
    return true;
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

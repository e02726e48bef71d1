// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "single_instance.h"

#include "application_start.h"
#include "companion_file.h"
#include "logging.h"
#include "own_files.h"
#include "startup_feedback.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <sys/stat.h>

namespace desktop {

namespace {

const char *const Interface = "org.freedesktop.Application";
// What the launcher gave this start to pass on, by its name in the platform
// data of Activate.
const char *const ActivationToken = "activation-token";
const char *const StartupId = "desktop-startup-id";
// The run that holds the file answers at once; a little longer only for a
// busy machine.
constexpr int CallTimeoutMs = 5000;
// How long a start waits for a holder that began at the same moment to
// reach the bus, and how often it asks meanwhile.
constexpr int AppearTimeoutMs = 3000;
constexpr int AppearIntervalMs = 50;

// How often the holder's line is written anew; tests make it shorter.
int refreshIntervalMs()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("TERMIKA_LOCK_REFRESH_MS", &ok);
    return ok && ms > 0 ? ms : rt::HolderRefreshMs;
}

QDBusConnection bus()
{
    return QDBusConnection::sessionBus();
}

QString applicationId()
{
    return QGuiApplication::desktopFileName();
}

// What this start's launcher left in its environment for the window it opens.
QVariantMap platformData()
{
    QVariantMap data;
    for (const auto &[key, value] : {std::pair{ActivationToken, qEnvironmentVariable("XDG_ACTIVATION_TOKEN")},
                                     std::pair{StartupId, launcherStartupId()}}) {
        if (!value.isEmpty())
            data.insert(QLatin1String(key), value);
    }
    return data;
}

} // namespace

SingleInstance::SingleInstance(const QString &dataFile, QObject *parent)
    : QObject(parent)
    , m_realPath(rt::realFilePath(dataFile))
    , m_claim(m_realPath)
{
    // The same file under another name (a hard link in another folder) is
    // the same glossary, and so the same name on the bus; a file not yet
    // made has only its path.
    struct stat st = {};
    m_busKey = ::stat(rt::encoded(m_realPath).constData(), &st) == 0
                   ? rt::fileKey(QStringLiteral("inode %1 %2").arg(quint64(st.st_dev)).arg(quint64(st.st_ino)))
                   : rt::fileKey(m_realPath);
}

QString SingleInstance::serviceName() const
{
    // A bus name element must not begin with a digit.
    return applicationId() + QLatin1String(".f") + m_busKey;
}

QString SingleInstance::objectPath()
{
    QString path = QLatin1Char('/') + applicationId();
    path.replace(QLatin1Char('.'), QLatin1Char('/'));
    path.replace(QLatin1Char('-'), QLatin1Char('_'));
    return path;
}

rt::FileClaim::Result SingleInstance::claim()
{
    const rt::FileClaim::Result result = m_claim.take();
    m_held = result == rt::FileClaim::Result::Held;
    if (m_held)
        refreshWhileRunning();
    return result;
}

void SingleInstance::openAnyway()
{
    if (m_claim.markPresence())
        refreshWhileRunning();
}

void SingleInstance::refreshWhileRunning()
{
    if (m_refresh)
        return;
    m_refresh = new QTimer(this);
    m_refresh->setInterval(refreshIntervalMs());
    connect(m_refresh, &QTimer::timeout, this, [this] {
        if (!m_claim.refresh())
            m_refresh->stop();
    });
    m_refresh->start();
}

void SingleInstance::setWindow(QWidget *window)
{
    m_window = window;
}

bool SingleInstance::bringOtherRunToFront()
{
    if (!bus().isConnected() || holder().anyway)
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
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName(), objectPath(), QLatin1String(Interface),
                                                       QStringLiteral("Activate"));
    call << platformData();
    const QDBusMessage reply = bus().call(call, QDBus::Block, CallTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

void SingleInstance::offerOnBus()
{
    if (!m_held)
        return;
    // Without the name a later start cannot find this run, and tells the
    // user that the file is open instead of bringing this window up.
    if (!bus().isConnected()) {
        qCWarning(rt::lcBus) << "no session bus: a second start on" << m_realPath << "cannot bring this window up";
        return;
    }
    if (!bus().registerObject(objectPath(), this, QDBusConnection::ExportScriptableSlots)) {
        qCWarning(rt::lcBus) << "object" << objectPath() << "not registered:" << bus().lastError().message();
        return;
    }
    if (!bus().registerService(serviceName()))
        qCWarning(rt::lcBus) << "bus name" << serviceName() << "not registered:" << bus().lastError().message();
}

void SingleInstance::Activate(const QVariantMap &platformData)
{
    const QString token = platformData.value(QLatin1String(ActivationToken)).toString();
    const QString startupId = platformData.value(QLatin1String(StartupId)).toString();
    const bool wayland = QGuiApplication::platformName() == QLatin1String("wayland");
    // The launcher's feedback (a busy cursor, a spinning entry) waits for a
    // window with the startup id; on X11 the id is used up here. Under
    // Wayland the startup id is an activation token by another name, and
    // GNOME's shell hands a program it starts only that one.
    if (!wayland && !startupId.isEmpty())
        endStartupFeedback(startupId.toUtf8());

    // The window, and above it an open message box, which holds the input.
    QWidgetList windows;
    if (m_window && m_window->isVisible())
        windows.append(m_window);
    if (QWidget *modal = QApplication::activeModalWidget())
        windows.append(modal);
    if (windows.isEmpty())
        return;
    for (QWidget *w : windows) {
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        w->raise();
    }
    // A Wayland compositor activates a window only for a token it handed
    // out; the toolkit takes it from the environment for the next activation,
    // once. It goes to the box where there is one, which holds the input and
    // comes up with its parent.
    const QString activation = !token.isEmpty() ? token : wayland ? startupId : QString();
    if (!activation.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", activation.toUtf8());
    windows.last()->activateWindow();
}

void SingleInstance::Open(const QStringList &, const QVariantMap &platformData)
{
    Activate(platformData);
}

void SingleInstance::ActivateAction(const QString &actionName, const QVariantList &, const QVariantMap &)
{
    sendErrorReply(QDBusError::NotSupported, QStringLiteral("Termika hat keine Aktion %1").arg(actionName));
}

} // namespace desktop

// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <memory>

class QLockFile;
class QThread;

namespace rt {

// One editor per data file. The first run takes a lock file keyed to the
// file's real path and offers itself on the session bus under a name made
// from the same key; a later start on the same file asks that run to bring
// its window to the front, or, where nobody answers, tells the user, and
// ends without opening the file. A lock left by a run that was killed is
// taken over; another directory is another glossary.
//
// On the bus the run is a desktop application like any other: it serves
// org.freedesktop.Application on the object path of the application id (the
// desktop file name), under the well-known name of that id with one more
// element for the file. The later start hands over the launcher's
// activation token, without which a Wayland compositor lets no window come
// to the front.
class SingleInstance : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit SingleInstance(const QString &dataFile, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this run holds the file; false when it must end, with
    // exitCode() as its status, after the other run came to the front or
    // the user was shown alreadyOpen.
    bool claim(const QString &alreadyOpen);
    int exitCode() const { return m_exitCode; }

    QString realPath() const { return m_realPath; }
    // The application id with an element for the file; objectPath() is the
    // id's alone, as the desktop expects it.
    QString serviceName() const;
    static QString objectPath();

public Q_SLOTS:
    // The window, or the box above it, comes to the front, with the
    // activation token or startup id in platformData where the starter had one.
    Q_SCRIPTABLE void Activate(const QVariantMap &platformData);
    // There is one file per run, and the run has it open already.
    Q_SCRIPTABLE void Open(const QStringList &uris, const QVariantMap &platformData);
    Q_SCRIPTABLE void ActivateAction(const QString &actionName, const QVariantList &parameter,
                                     const QVariantMap &platformData);

private:
    bool lock();
    bool askOtherRun();
    void offerOnBus();

    QString m_realPath;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QThread> m_busThread;
    int m_exitCode = 0;
};

} // namespace rt

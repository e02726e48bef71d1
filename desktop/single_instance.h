// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "file_claim.h"

#include <QDBusContext>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

class QTimer;
class QWidget;

namespace desktop {

// One editor per data file. The first run claims the file (FileClaim) and
// offers itself on the session bus under a name made from the file's inode
// (its real path while there is none); a later start on the same file asks that run to bring
// its window to the front. Another directory is another glossary.
//
// On the bus the run is a desktop application like any other: it serves
// org.freedesktop.Application on the object path of the application id (the
// desktop file name), under the well-known name of that id with one more
// element for the file. The later start hands over what its launcher gave
// it for the window it would have opened: an activation token, without
// which a Wayland compositor lets no window come to the front, or a startup
// id, which on X11 ends the launcher's feedback and on Wayland is a token
// as well.
class SingleInstance : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit SingleInstance(const QString &dataFile, QObject *parent = nullptr);

    // Takes the file; while it holds it, its lock file's line is written
    // anew every 30 s (TERMIKA_LOCK_REFRESH_MS), the sign of life that
    // another machine sees.
    rt::FileClaim::Result claim();
    // A run opened with --trotzdem edits beside the file's holder: it only
    // marks that it is there, for later starts, and is not on the bus. On a
    // share its presence file is written anew as the holder's line is.
    void openAnyway();
    // A run that holds the file offers itself on the bus; called in the
    // bus's own thread (BusThread), calls to Activate still arrive in the
    // program's.
    void offerOnBus();
    const rt::ClaimHolder &holder() const { return m_claim.holder(); }

    // The window that a later start brings to the front, with the box above
    // it where one is open.
    void setWindow(QWidget *window);

    // Asks the run that holds the file to come to the front; true when it
    // did. A run that started at the same moment may not be on the bus yet,
    // so a holder of this user on this machine is given a moment to appear.
    // A window opened with --trotzdem is never asked.
    bool bringOtherRunToFront();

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
    bool askOtherRun();
    void refreshWhileRunning();

    QString m_realPath;
    QString m_busKey;
    rt::FileClaim m_claim;
    QPointer<QWidget> m_window;
    QTimer *m_refresh = nullptr;
    bool m_held = false;
};

} // namespace desktop

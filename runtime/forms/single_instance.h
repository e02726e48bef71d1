// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QString>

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
class SingleInstance : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "io.github.termika.Termika")

public:
    explicit SingleInstance(const QString &dataFile, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this run holds the file; false when it must end, with
    // exitCode() as its status, after the other run came to the front or
    // the user was shown alreadyOpen.
    bool claim(const QString &alreadyOpen);
    int exitCode() const { return m_exitCode; }

    QString realPath() const { return m_realPath; }
    QString serviceName() const;

public Q_SLOTS:
    Q_SCRIPTABLE void Activate();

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

// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "file_claim.h"

#include <QObject>
#include <QString>

#include <memory>

class QThread;

namespace rt {

// One editor per data file. The first run claims the file (FileClaim) and
// offers itself on the session bus under a name made from the key of the
// file's real path; a later start on the same file asks that run to bring
// its window to the front. Another directory is another glossary.
class SingleInstance : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "io.github.termika.Termika")

public:
    explicit SingleInstance(const QString &dataFile, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the file; a run that holds it offers itself on the bus.
    FileClaim::Result claim();
    const ClaimHolder &holder() const { return m_claim.holder(); }

    // Asks the run that holds the file to come to the front; true when it
    // did. A run that started at the same moment may not be on the bus yet,
    // so a holder of this user on this machine is given a moment to appear.
    bool bringOtherRunToFront();

    QString serviceName() const;

public Q_SLOTS:
    Q_SCRIPTABLE void Activate();

private:
    bool askOtherRun();
    void offerOnBus();

    QString m_realPath;
    FileClaim m_claim;
    std::unique_ptr<QThread> m_busThread;
};

} // namespace rt

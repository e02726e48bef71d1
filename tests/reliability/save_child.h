// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Runs save_run (the window's save path in a process of its own) in a data
// directory, optionally under the fault shim, and reads back its report.
class SaveChild
{
public:
    struct Attempt
    {
        QStringList shown;
        bool unloaded = false;
        bool visible = false;
        QStringList list;
        QByteArray file;
    };

    // Environment for the shim (TERMIKA_FAULT_*); empty: no shim.
    QMap<QString, QString> fault;
    int attempts = 1;
    QString term = QStringLiteral("Haus");
    QString text = QStringLiteral("Gebäude");

    // Runs the child to its end; false when it could not be started or hung.
    bool run(const QString &dataDir);

    bool crashed = false;
    // The exit code, or the signal that ended the child.
    int exitCode = -1;
    QByteArray output;
    QList<Attempt> report;
};

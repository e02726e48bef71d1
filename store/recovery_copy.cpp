// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "recovery_copy.h"

#include "companion_file.h"
#include "data_file.h"
#include "record_table.h"
#include "runtime_error.h"
#include "sequential_file.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

const QString Endung = QStringLiteral("ungespeichert");

// Beside the data file first, where the copy normally lives.
QStringList orte()
{
    const QString echt = rt::realFilePath(datendatei());
    return {rt::besideFile(echt, Endung), rt::stateFile(echt, Endung)};
}

// The copy a run left, or nothing.
QString vorhandene_sicherung()
{
    for (const QString &ort : orte()) {
        if (QFileInfo::exists(ort))
            return ort;
    }
    return QString();
}

} // namespace

bool sicherung_vorhanden()
{
    return !vorhandene_sicherung().isEmpty();
}

void sicherung_lesen(RecordTable &tabelle)
{
    const QString ort = vorhandene_sicherung();
    if (ort.isEmpty())
        rt::raiseError(rt::err::FileNotFound);
    tabelle_lesen(ort, tabelle);
}

void sicherung_schreiben(const RecordTable &tabelle)
{
    const QString echt = rt::realFilePath(datendatei());
    const QString neben = rt::besideFile(echt, Endung);
    const QString zustand = rt::stateFile(echt, Endung);
    const bool daneben = rt::directoryTakesNewFiles(QFileInfo(echt).absolutePath());
    for (const QString &ort : daneben ? QStringList{neben, zustand} : QStringList{zustand}) {
        try {
            if (ort == zustand)
                rt::makeStateDirectory();
            tabelle_schreiben(ort, tabelle);
            // An older copy elsewhere must not be offered in its place.
            QFile::remove(ort == neben ? zustand : neben);
            return;
        } catch (const rt::RuntimeError &) {
        }
    }
}

void sicherung_loeschen()
{
    for (const QString &ort : orte())
        QFile::remove(ort);
}

void reste_entfernen()
{
    rt::removeLeftoversOfSaves(datendatei());
    for (const QString &ort : orte())
        rt::removeLeftoversOfSaves(ort);
}

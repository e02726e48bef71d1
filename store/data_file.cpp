// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data_file.h"

#include "drive_path.h"
#include "record_table.h"
#include "sequential_file.h"

const char *const DATENDATEI = "a:begriffe.txt";

QString datendatei()
{
    return rt::resolveDrivePath(QString::fromLatin1(DATENDATEI));
}

void tabelle_lesen(const QString &pfad, RecordTable &tabelle)
{
    rt::InputFile datei(pfad);
    while (!datei.atEnd()) {
        tabelle.anzahl += 1;
        const QString begriff = datei.readField();
        tabelle.daten(tabelle.anzahl).begriff = begriff;
        const QString erklaerung = datei.readField();
        tabelle.daten(tabelle.anzahl).erklaerung = erklaerung;
    }
    datei.close();
}

void tabelle_schreiben(const QString &pfad, const RecordTable &tabelle)
{
    rt::OutputFile datei(pfad);
    const rt::Integer bis = tabelle.anzahl;
    for (rt::Integer k = 1; k <= bis; k += 1) {
        datei.writeField(tabelle.daten(k).begriff.text());
        datei.writeField(tabelle.daten(k).erklaerung.text());
    }
    datei.close();
}

void datei_lesen(RecordTable &tabelle)
{
    tabelle_lesen(datendatei(), tabelle);
}

void datei_schreiben(const RecordTable &tabelle)
{
    tabelle_schreiben(datendatei(), tabelle);
}

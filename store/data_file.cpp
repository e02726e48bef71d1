// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data_file.h"

#include "companion_file.h"
#include "drive_path.h"
#include "record_table.h"
#include "runtime_error.h"
#include "sequential_file.h"

#include <QFile>
#include <QScopeGuard>

#include <sys/stat.h>

const char *const DATENDATEI_NAME = "a:begriffe.txt";

namespace {

QString g_festerPfad;

// What tells one state of the file from another without reading it.
struct Stand
{
    bool vorhanden = false;
    dev_t geraet = 0;
    ino_t inode = 0;
    off_t groesse = 0;
    timespec geaendert = {};

    bool operator==(const Stand &o) const
    {
        return vorhanden == o.vorhanden
               && (!vorhanden
                   || (geraet == o.geraet && inode == o.inode && groesse == o.groesse
                       && geaendert.tv_sec == o.geaendert.tv_sec && geaendert.tv_nsec == o.geaendert.tv_nsec));
    }
};

Stand g_gemerkterStand;

Stand stand_jetzt()
{
    Stand stand;
    struct stat st = {};
    if (::stat(QFile::encodeName(datendatei_pfad()).constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        stand.vorhanden = true;
        stand.geraet = st.st_dev;
        stand.inode = st.st_ino;
        stand.groesse = st.st_size;
        stand.geaendert = st.st_mtim;
    }
    return stand;
}

} // namespace

QString datendatei_pfad()
{
    if (!g_festerPfad.isEmpty())
        return g_festerPfad;
    return rt::resolveDrivePath(QString::fromLatin1(DATENDATEI_NAME));
}

bool datendatei_fremder_verweis()
{
    try {
        rt::followLinks(datendatei_pfad());
    } catch (const rt::RuntimeError &fehler) {
        return fehler.number() == rt::err::PermissionDenied;
    }
    return false;
}

void datendatei_festlegen()
{
    g_festerPfad.clear();
    g_festerPfad = datendatei_pfad();
}

void datendatei_stand_merken()
{
    g_gemerkterStand = stand_jetzt();
}

bool datendatei_fremd_geaendert()
{
    // A file that is gone, or is no file any more, is not overwritten; the
    // save tells what stands in its way.
    const Stand jetzt = stand_jetzt();
    return jetzt.vorhanden && !(jetzt == g_gemerkterStand);
}

namespace {

void tabelle_lesen(const QString &pfad, RecordTable &tabelle, rt::InputFile::Owner besitzer)
{
    rt::InputFile datei(pfad, besitzer);
    while (!datei.atEnd()) {
        tabelle.anzahl += 1;
        const QString begriff = datei.readField();
        tabelle.daten(tabelle.anzahl).begriff = begriff;
        const QString erklaerung = datei.readField();
        tabelle.daten(tabelle.anzahl).erklaerung = erklaerung;
    }
    datei.close();
}

void tabelle_schreiben(const QString &pfad, const RecordTable &tabelle, rt::OutputFile::Kind art)
{
    rt::OutputFile datei(pfad, art);
    const rt::Integer bis = tabelle.anzahl;
    for (rt::Integer k = 1; k <= bis; k += 1) {
        datei.writeField(tabelle.daten(k).begriff.text());
        datei.writeField(tabelle.daten(k).erklaerung.text());
    }
    datei.close();
}

} // namespace

void eigene_tabelle_lesen(const QString &pfad, RecordTable &tabelle)
{
    tabelle_lesen(pfad, tabelle, rt::InputFile::Owner::User);
}

void eigene_tabelle_schreiben(const QString &pfad, const RecordTable &tabelle)
{
    tabelle_schreiben(pfad, tabelle, rt::OutputFile::Kind::OwnFile);
}

void datei_lesen(RecordTable &tabelle)
{
    // A link is followed only where the kernel's rule for shared
    // directories lets it, whether or not the machine keeps that rule.
    tabelle_lesen(rt::followLinks(datendatei_pfad()), tabelle, rt::InputFile::Owner::Anyone);
}

void datei_schreiben(const RecordTable &tabelle)
{
    // The program's own attempt, failed or not, is no other program's
    // change: a rewrite that failed put the old contents back, with a new
    // time of change.
    const auto merken = qScopeGuard([] { datendatei_stand_merken(); });
    tabelle_schreiben(datendatei_pfad(), tabelle, rt::OutputFile::Kind::DataFile);
}

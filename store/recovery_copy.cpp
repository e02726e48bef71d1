// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "recovery_copy.h"

#include "companion_file.h"
#include "data_file.h"
#include "file_replacement.h"
#include "own_files.h"
#include "record_table.h"
#include "runtime_error.h"
#include "sequential_file.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringList>

#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcCopy, "termika.copy", QtWarningMsg)

namespace {

const QString Endung = QStringLiteral("ungespeichert");
const QString Beschaedigt = QStringLiteral(".beschaedigt");

QString echter_pfad()
{
    return rt::realFilePath(datendatei_pfad());
}

// Every place a copy of the user's may lie, wherever the last run could put
// it.
QStringList alle_orte()
{
    return rt::companionPlaces(echter_pfad(), Endung, rt::Places::ToFind);
}

// The copy a run left: the newer of the user's own, or nothing.
QString vorhandene_kopie()
{
    QString neueste;
    qint64 zeit = 0;
    for (const QString &ort : alle_orte()) {
        struct stat st = {};
        if (!rt::statName(ort, &st) || !rt::isOwnFile(st))
            continue;
        const qint64 t = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        if (neueste.isEmpty() || t > zeit) {
            neueste = ort;
            zeit = t;
        }
    }
    return neueste;
}

} // namespace

bool kopie_vorhanden()
{
    return !vorhandene_kopie().isEmpty();
}

QDateTime kopie_zeitpunkt()
{
    return QFileInfo(vorhandene_kopie()).lastModified();
}

void kopie_lesen(RecordTable &tabelle)
{
    const QString ort = vorhandene_kopie();
    if (ort.isEmpty())
        rt::raiseError(rt::err::FileNotFound);
    eigene_tabelle_lesen(ort, tabelle);
}

QString kopie_beiseitelegen()
{
    const QString ort = vorhandene_kopie();
    if (ort.isEmpty())
        return QString();
    const QString ziel = ort + Beschaedigt;
    struct stat st = {};
    if (rt::statName(ziel, &st)
        || ::rename(QFile::encodeName(ort).constData(), QFile::encodeName(ziel).constData()) != 0)
        return QString();
    rt::syncDirectory(QFileInfo(ort).absolutePath());
    qCInfo(lcCopy) << "damaged copy moved to" << ziel;
    return ziel;
}

bool kopie_schreiben(const RecordTable &tabelle)
{
    const QString echt = echter_pfad();
    for (const QString &ort : rt::companionPlaces(echt, Endung)) {
        try {
            if (ort.startsWith(rt::stateDirectory()) && !rt::makePrivateDirectory(rt::stateDirectory()))
                continue;
            eigene_tabelle_schreiben(ort, tabelle);
            // An older copy elsewhere must not be offered in its place.
            for (const QString &anderer : alle_orte()) {
                if (anderer != ort)
                    rt::removeOwnFile(anderer);
            }
            qCDebug(lcCopy) << "copy written to" << ort;
            return true;
        } catch (const rt::RuntimeError &fehler) {
            qCInfo(lcCopy) << "copy not written to" << ort << "error" << fehler.number();
        }
    }
    return false;
}

void kopie_loeschen()
{
    for (const QString &ort : alle_orte())
        rt::removeOwnFile(ort);
}

void reste_entfernen()
{
    rt::removeLeftoversOfSaves(datendatei_pfad(), alle_orte());
}

QString reste_alter_inhalt()
{
    return rt::keptOldContents(echter_pfad());
}

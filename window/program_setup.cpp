// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "program_setup.h"

#include "application.h"
#include "dialog_font.h"
#include "dialogs.h"
#include "file_claim.h"

#include <QFont>
#include <QLocale>

// Holds the start-up settings and the German texts that a start may have to show. setUpProgram
// changes state shared by the whole process, while the two message functions only build and return
// a string, leaving its display to the caller. The already-open text grows sentence by sentence,
// and each added sentence brings its own leading line break.
void setUpProgram()
{
    rt::setApplicationTitle(QStringLiteral("Termika"));
    rt::installTranslations(QLocale(QLocale::German, QLocale::Germany));
    rt::setDefaultFont(rt::dialogFont(8));
}

QString alreadyOpenMessage(const rt::ClaimHolder &holder)
{
    const QLocale german(QLocale::German);
    QString text = QStringLiteral("Die Datei begriffe.txt ist bereits in einem anderen Termika-Fenster geöffnet.");
    const QString since = german.toString(holder.since, QStringLiteral("dd.MM.yyyy, HH:mm"));
    // An unknown holder with the option set yields only the option, since no name, machine or time
    // can be given. A known holder is named in either case, and the last branch names nobody.
    if (holder.anyway && !holder.known) {
        text += QStringLiteral("\r\nDas andere Fenster wurde mit der Option --trotzdem gestartet.");
    } else if (holder.known) {
        // One arg call fills all three places in a single pass, so a user name containing "%2"
        // stays as it is; chained calls would replace it with the host.
        text += holder.anyway
                    ? QStringLiteral("\r\nDas andere Fenster hat %1 auf dem Rechner %2 am %3 Uhr mit der Option "
                                     "--trotzdem gestartet.")
                          .arg(holder.userName(), holder.host, since)
                    : QStringLiteral("\r\nGeöffnet hat sie %1 auf dem Rechner %2 am %3 Uhr.")
                          .arg(holder.userName(), holder.host, since);
        // Another machine's window is known to live only by its line, which
        // it writes anew while it runs.
        if (!holder.onThisMachine())
            text += QStringLiteral("\r\nDas Fenster dort hat sich zuletzt am %1 Uhr gemeldet. Meldet es sich zwei "
                                   "Minuten lang nicht mehr, öffnet Termika die Datei wieder ohne diese Meldung.")
                        .arg(german.toString(holder.alive, QStringLiteral("dd.MM.yyyy, HH:mm:ss")));
    } else {
        text += QStringLiteral("\r\nGeöffnet hat sie ein anderer Benutzer.");
    }
    // Appended in every case, so the way to open the file anyway and its risk are always told.
    text += QStringLiteral("\r\nUm sie trotzdem zu öffnen, starten Sie Termika mit der Option --trotzdem; dann "
                           "können Änderungen des anderen Fensters verloren gehen.");
    return text;
}

QString noDisplayMessage()
{
    return QStringLiteral("Termika braucht eine grafische Sitzung (X11 oder Wayland), hat aber keine gefunden. "
                          "Starten Sie es in einer Sitzung mit Bildschirm.");
}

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

void setUpProgram()
{
    rt::setApplicationTitle(QStringLiteral("Termika"));
    rt::installTranslations(QLocale(QLocale::German, QLocale::Germany));
    rt::setDefaultFont(rt::dialogFont(8));
}

QString alreadyOpenMessage(const rt::ClaimHolder &holder)
{
    QString text = QStringLiteral("Die Datei begriffe.txt ist bereits in einem anderen Termika-Fenster geöffnet.");
    if (holder.known)
        text += QStringLiteral("\r\nGeöffnet hat sie %1 auf dem Rechner %2 am %3 Uhr.")
                    .arg(holder.userName(), holder.host,
                         QLocale(QLocale::German).toString(holder.since, QStringLiteral("dd.MM.yyyy, HH:mm")));
    else
        text += QStringLiteral("\r\nGeöffnet hat sie ein anderer Benutzer.");
    text += QStringLiteral("\r\nUm sie trotzdem zu öffnen, starten Sie Termika mit der Option --trotzdem; dann "
                           "können Änderungen des anderen Fensters verloren gehen.");
    return text;
}

QString noDisplayMessage()
{
    return QStringLiteral("Termika braucht eine grafische Sitzung (X11 oder Wayland), hat aber keine gefunden. "
                          "Starten Sie es in einer Sitzung mit Bildschirm.");
}

// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "programm.h"

#include "application.h"
#include "dialog_font.h"
#include "dialogs.h"

#include <QFont>
#include <QLocale>

// Applies the same three process-wide settings as setUpProgram and returns two fixed messages.
// Unlike alreadyOpenMessage, meldung_schon_geoeffnet takes no holder, so it tells only that the
// file is open, not who has it or how to proceed.
void programm_einrichten()
{
    rt::setApplicationTitle(QStringLiteral("Termika"));
    rt::installTranslations(QLocale(QLocale::German, QLocale::Germany));
    rt::setDefaultFont(rt::dialogFont(8));
}

QString meldung_schon_geoeffnet()
{
    return QStringLiteral("Die Datei begriffe.txt ist bereits in einem anderen Termika-Fenster geöffnet.");
}

QString meldung_keine_anzeige()
{
    return QStringLiteral("Termika braucht eine grafische Sitzung (X11 oder Wayland), hat aber keine gefunden. "
                          "Starten Sie es in einer Sitzung mit Bildschirm.");
}

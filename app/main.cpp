// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "application.h"
#include "data_file.h"
#include "frm_termika.h"
#include "programm.h"
#include "recovery_copy.h"
#include "single_instance.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    const auto app = rt::openApplication(argc, argv, meldung_keine_anzeige());
    QApplication::setApplicationName(QStringLiteral("termika"));
    // The application id: desktop file, icon, metainfo and the name on the
    // session bus all follow it.
    QApplication::setDesktopFileName(QStringLiteral(TERMIKA_APP_ID));
    programm_einrichten();

    rt::SingleInstance instance(QString::fromLatin1(DATENDATEI));
    if (!instance.claim(meldung_schon_geoeffnet()))
        return instance.exitCode();
    // Safe only now that no other run can be in the middle of a save.
    reste_entfernen();

    frmTermika form;
    return rt::run(form);
}

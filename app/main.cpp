// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "application.h"
#include "frm_termika.h"
#include "programm.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("termika"));
    QApplication::setDesktopFileName(QStringLiteral("io.github.termika.Termika"));
    programm_einrichten();

    frmTermika form;
    return rt::run(form);
}

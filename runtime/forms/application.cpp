// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "application.h"

#include "event.h"
#include "form.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace rt {

void installTranslations(const QLocale &locale)
{
    QLocale::setDefault(locale);
    auto *translator = new QTranslator(qApp);
    if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    else
        delete translator;
}

void setDefaultFont(const QFont &font)
{
    QApplication::setFont(font);
}

int run(Form &startForm)
{
    startForm.load();
    if (startForm.isUnloaded())
        return exitCode();
    const int code = QApplication::exec();
    return code != 0 ? code : exitCode();
}

} // namespace rt

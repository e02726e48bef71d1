// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "application.h"

#include "event.h"
#include "form.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace rt {

void installGermanTranslations(QApplication &app)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Installing takes no ownership, so the application as parent keeps the translator alive.
    auto *translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    else
        delete translator;
}

int run(Form &startForm)
{
    startForm.load();
    // A quit before exec() has no effect, so a form already unloaded by load() must not reach the
    // event loop.
    if (startForm.isUnloaded())
        return exitCode();
    const int code = QApplication::exec();
    // A nonzero code from the loop wins, say 3; a 0 gives way to exitCode().
    return code != 0 ? code : exitCode();
}

} // namespace rt

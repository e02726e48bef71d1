// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "application.h"

#include "event.h"
#include "form.h"
#include "logging.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace rt {

// Brings the program up and turns its end into an exit code. Locale, toolkit texts and default
// font are set application-wide; run() then loads the start form and enters the event loop only if
// that form is still loaded.
void installTranslations(const QLocale &locale)
{
    QLocale::setDefault(locale);
    // The application may be a window-less one (the command line's answer).
    auto *translator = new QTranslator(QCoreApplication::instance());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        QCoreApplication::installTranslator(translator);
    } else {
        qCWarning(lcStart) << "the toolkit's texts stay untranslated: no qtbase translation for" << locale.name()
                           << "in" << folder;
        delete translator;
    }
}

void setDefaultFont(const QFont &font)
{
    QApplication::setFont(font);
}

int run(Form &startForm)
{
    startForm.load();
    // Form_Initialize can already unload the form; it is then never shown, and no closing window
    // would end the loop.
    if (startForm.isUnloaded())
        return exitCode();
    const int code = QApplication::exec();
    // A loop code of 0 gives way to the stored one.
    return code != 0 ? code : exitCode();
}

} // namespace rt

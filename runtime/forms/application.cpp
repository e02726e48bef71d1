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
#include <QSessionManager>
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
    // A session that ends asks first, as closing the window does, where the
    // session manager lets the program ask; otherwise the copy of the unsaved
    // changes is what is left of them.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &startForm, [&startForm](QSessionManager &manager) {
        if (startForm.isUnloaded() || QApplication::activeModalWidget() || !manager.allowsInteraction())
            return;
        startForm.close();
        manager.release();
        if (!startForm.isUnloaded())
            manager.cancel();
    });
    startForm.load();
    if (startForm.isUnloaded())
        return exitCode();
    const int code = QApplication::exec();
    return code != 0 ? code : exitCode();
}

} // namespace rt

// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "command_line.h"

#include "application.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLocale>
#include <QStringList>

#include <cstdio>

namespace {

// The toolkit's options for the window system, which the application takes
// off the command line as it is built: the ones that take a value, then the
// switches.
const char *const ToolkitOptionsWithValue[] = {
    "platform",        "platformpluginpath",
    "platformtheme",   "plugin",
    "qwindowgeometry", "geometry",
    "qwindowtitle",    "title",
    "qwindowicon",     "icon",
    "display",         "name",
    "visual",          "style",
    "stylesheet",      "session",
    "qmljsdebugger",
};
const char *const ToolkitSwitches[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

struct Options
{
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Zeigt diese Hilfe an.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Zeigt die Version von Termika an.")};
    QCommandLineOption anyway{QStringLiteral("trotzdem"),
                              QStringLiteral("Öffnet das Glossar, auch wenn es in einem anderen Termika-Fenster "
                                             "offen ist, ohne Sperre: was beide Fenster speichern, überschreibt "
                                             "sich gegenseitig.")};
};

// The parser's own words (the headings of the help, what it says about a
// wrong option) are the toolkit's, in the language of the translation that
// is loaded when the parser is set up.
bool parse(QCommandLineParser &parser, const Options &options, const QStringList &arguments)
{
    // -platform is one option, not the letters p, l, a ...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Termika führt ein kleines Glossar: höchstens 50 Begriffe mit ihren Erklärungen, in der "
                       "Datei begriffe.txt des Verzeichnisses, in dem es gestartet wird. Dazu gelten die "
                       "Optionen von Qt für das Fenstersystem, etwa -platform."));
    parser.addOptions({options.help, options.version, options.anyway});
    for (const char *name : ToolkitOptionsWithValue) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("Wert"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char *name : ToolkitSwitches) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    return parser.parse(arguments);
}

void write(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

CommandLine readCommandLine(int argc, char **argv)
{
    // The start from the menu has nothing to answer and spares the parser.
    if (argc <= 1)
        return {};
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    CommandLine line;
    {
        const Options options;
        QCommandLineParser parser;
        const bool parsed = parse(parser, options, arguments);
        if (parsed && !parser.isSet(options.help) && !parser.isSet(options.version)
            && parser.positionalArguments().isEmpty()) {
            line.anyway = parser.isSet(options.anyway);
            return line;
        }
    }

    // The answer needs the toolkit's German texts, and so an application:
    // one without a window system, which ends before the start would build
    // the real one.
    int appArgc = 1;
    QCoreApplication app(appArgc, argv);
    rt::installTranslations(QLocale(QLocale::German, QLocale::Germany));
    const Options options;
    QCommandLineParser parser;
    const QString name = QCoreApplication::applicationName();
    const QString seeHelp = QStringLiteral("Die Optionen nennt „%1 --help“.\n").arg(name);
    line.answered = true;
    if (!parse(parser, options, arguments)) {
        write(stderr, name + QStringLiteral(": ") + parser.errorText() + QLatin1Char('\n') + seeHelp);
        line.status = ExitUsage;
    } else if (parser.isSet(options.help)) {
        write(stdout, parser.helpText());
    } else if (parser.isSet(options.version)) {
        write(stdout, name + QLatin1Char(' ') + QCoreApplication::applicationVersion() + QLatin1Char('\n'));
    } else {
        write(stderr, name
                          + QStringLiteral(": Unerwartetes Argument „%1“: Termika nimmt nur Optionen.\n")
                                .arg(parser.positionalArguments().constFirst())
                          + seeHelp);
        line.status = ExitUsage;
    }
    return line;
}

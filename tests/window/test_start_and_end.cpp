#include "window_fixture.h"

#include "command_button.h"
#include "list_box.h"
#include "text_box.h"

#include <QApplication>
#include <QtTest>

class TestStartAndEnd : public QObject
{
    Q_OBJECT

private slots:
    void startWithFile();
    void addAndQuit();
};

void TestStartAndEnd::startWithFile()
{
    WindowFixture f;
    f.start(fileOf({{"Zebra", "gestreift"}, {"Apfel", "Frucht"}, {"Maus", "Nagetier"}}));
    QCOMPARE(f.listTexts(), QStringList({"Apfel               ", "Maus                ", "Zebra               "}));
    QCOMPARE(f.listItemData(), QList<int>({2, 3, 1}));
    QVERIFY(!f.w().lstBegriffe->isEnabled());
    QCOMPARE(f.dialogs.shown, QList<ScriptedDialogs::Shown>());
    QCOMPARE(QApplication::focusWidget(), f.w().txtBegriff);
    QCOMPARE(f.w().windowTitle(), QStringLiteral("Termika"));
}

void TestStartAndEnd::addAndQuit()
{
    WindowFixture f;
    f.start(std::nullopt);
    QCOMPARE(f.dialogs.shown, QList<ScriptedDialogs::Shown>({beepSound(), box("Es ist noch keine Datei angelegt worden")}));
    f.dialogs.clear();
    f.type(f.w().txtBegriff, QStringLiteral("Haus"));
    QCOMPARE(f.endCaption(), QStringLiteral("&Ende"));
    f.type(f.w().txtErklaerung, QStringLiteral("Gebäude"));
    QCOMPARE(f.endCaption(), QStringLiteral("&Erfasste Daten übernehmen"));
    f.altKey('e');
    QCOMPARE(f.dialogs.texts(), QStringList({"Datensatz zum Begriff Haus wurde übernommen!"}));
    QCOMPARE(f.endCaption(), QStringLiteral("&Ende"));
    f.dialogs.clear();
    f.dialogs.answer({rt::AnswerOk});
    f.click(f.w().cmdEnde);
    QCOMPARE(f.dialogs.shown, QList<ScriptedDialogs::Shown>({box("Sollen die Datensätze gespeichert werden", rt::OkCancel, "Sätze speichern")}));
    QVERIFY(f.w().isUnloaded());
    QCOMPARE(f.fileBytes().size(), 78);
    QCOMPARE(f.fileBytes(), fileOf({{"Haus", "Gebäude"}}));
}

QTEST_MAIN(TestStartAndEnd)
#include "test_start_and_end.moc"

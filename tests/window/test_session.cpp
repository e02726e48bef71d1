// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "window_fixture.h"

#include "command_button.h"
#include "list_box.h"
#include "text_box.h"

#include <QTest>

using Shown = ScriptedDialogs::Shown;
using ShownList = QList<Shown>;

// Plays through complete runs of the window and checks what each leaves on disk. A WindowFixture
// starts the program on a prepared file; the tests then type, click and press keys, with answers
// queued before the step that raises a question. Entries are added, changed and deleted in the
// table first, and the file follows at the end of the run, once the save question is answered. The
// log of shown dialogs fixes the order of the messages, the file bytes the result.
class TestSession : public QObject
{
    Q_OBJECT

private slots:
    void addChangeDeleteAndSave();
    void deletingEverythingEmptiesTheFile();
};

namespace {

// Both boxes emptied, then filled, as the user retypes an entry.
void retype(WindowFixture &f, const QString &begriff, const QString &erklaerung)
{
    // A loaded entry fills its box to full width with trailing spaces, so the box has to be
    // emptied before new text goes in.
    f.erase(f.w().txtBegriff);
    f.type(f.w().txtBegriff, begriff);
    f.erase(f.w().txtErklaerung);
    f.type(f.w().txtErklaerung, erklaerung);
}

} // namespace

// A whole run as a user does it: the file holds the records afterwards in
// table order, a changed record where it stood, a deleted one's gap closed.
void TestSession::addChangeDeleteAndSave()
{
    WindowFixture f;
    f.start(fileOf(threeRecords() + Records{{"Haus", "Gebäude"}}));

    f.type(f.w().txtBegriff, QStringLiteral("Birne"));
    f.type(f.w().txtErklaerung, QStringLiteral("Obst, süß"));
    f.altKey('e');
    f.addEntry(QStringLiteral("Öl"), QStringLiteral("flüssig"));
    QCOMPARE(int(f.w().tabelle.anzahl), 6);

    f.clickOption(1);
    f.doubleClickEntry(QStringLiteral("Maus"));
    retype(f, QStringLiteral("Ratte"), QStringLiteral("Nagetier, größer"));
    f.altKey('e');

    f.clickOption(2);
    f.doubleClickEntry(QStringLiteral("Zebra"));
    f.dialogs.answer({rt::AnswerYes});
    f.altKey('e');
    // Four records and two additions made six; the deletion shows in the list at once, before the
    // file is written.
    QCOMPARE(f.listTexts().size(), 5);

    f.clickOption(0);
    QCOMPARE(int(f.w().modus), 0);
    f.dialogs.answer({rt::AnswerOk});
    f.click(f.w().cmdEnde);

    QCOMPARE(f.dialogs.shown,
             ShownList({
                 box("Datensatz zum Begriff Birne wurde übernommen!"),
                 box("Datensatz zum Begriff Öl wurde übernommen!"),
                 box("geänderter Datensatz zum Begriff Ratte wurde übernommen!", rt::OkButton, "Datemsatzänderung"),
                 deleteQuestion,
                 box("Datensatz zum Begriff Zebra wurde gelöscht!", rt::OkButton, "Datemsatlöschung"),
                 saveQuestion,
             }));
    // Two answers serve two questions, delete and save; the notices in between use none up.
    QCOMPARE(f.dialogs.unanswered(), 0);
    QVERIFY(f.w().isUnloaded());

    const QByteArray file = f.fileBytes();
    // A record takes 78 bytes: 24 for the term (20 characters, two quotes, CR LF) and 54 for the
    // explanation (50 and the same four).
    QCOMPARE(file.size(), 5 * 78);
    QCOMPARE(file, fileOf({{"Apfel", "Frucht"},
                           {"Ratte", "Nagetier, größer"},
                           {"Haus", "Gebäude"},
                           {"Birne", "Obst, süß"},
                           {"Öl", "flüssig"}}));
    // The changed record, byte by byte in code page 1252.
    const QByteArray ratte = "\"Ratte" + QByteArray(15, ' ') + "\"\r\n"
                             + "\"Nagetier, gr\xF6\xDF"
                               "er"
                             + QByteArray(34, ' ') + "\"\r\n";
    // With Zebra, record 1, gone, the changed record moves from third to second place and so
    // starts at offset 78.
    QCOMPARE(file.mid(78, 78), ratte);
}

void TestSession::deletingEverythingEmptiesTheFile()
{
    WindowFixture f;
    f.start(fileOf({{"Haus", "Gebäude"}, {"Dach", "oben"}}));
    f.clickOption(2);
    f.dialogs.answer({rt::AnswerYes, rt::AnswerYes, rt::AnswerOk});
    for (const char *term : {"Haus", "Dach"}) {
        f.doubleClickEntry(QString::fromLatin1(term));
        f.click(f.w().cmdEnde);
    }
    QVERIFY(!f.w().lstBegriffe->isEnabled());

    f.click(f.w().cmdAbbrechen);

    QCOMPARE(
        f.dialogs.shown,
        ShownList({deleteQuestion, box("Datensatz zum Begriff Haus wurde gelöscht!", rt::OkButton, "Datemsatlöschung"),
                   deleteQuestion, box("Datensatz zum Begriff Dach wurde gelöscht!", rt::OkButton, "Datemsatlöschung"),
                   saveQuestion}));
    QVERIFY(f.w().isUnloaded());
    // Checked apart from the contents, because an emptied file must still exist and not be
    // removed.
    QVERIFY(f.dir.exists(QStringLiteral("begriffe.txt")));
    QCOMPARE(f.fileBytes(), QByteArray());
}

QTEST_MAIN(TestSession)
#include "test_session.moc"

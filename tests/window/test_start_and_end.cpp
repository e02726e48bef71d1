// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "window_fixture.h"

#include "caption_controls.h"
#include "codepage.h"
#include "command_button.h"
#include "list_box.h"
#include "option_array.h"
#include "program_setup.h"
#include "scratch_disk.h"
#include "text_box.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QTest>

#include <memory>
#include <sys/stat.h>

using Shown = ScriptedDialogs::Shown;
// Runs the window from its start to its end against a real file and checks messages, window state
// and file after each way of starting, quitting or failing to save. The _data slots supply rows,
// with enum values carried as int and cast back in the test. A test starts the fixture on given
// bytes, clears the dialog log, queues the answers and only then ends the run, so the log holds
// just what the ending raised. The declaration below lets an optional byte array be a column;
// without a value it means that no file exists.
Q_DECLARE_METATYPE(std::optional<QByteArray>)

namespace {

// A rewrite replaces the file by a new one; the same inode and the same
// bytes mean nobody wrote it.
ino_t inodeOf(const QString &path)
{
    // The keyword struct is needed because a function of the same name hides the type.
    struct stat st = {};
    // The encoded name is a temporary that lives to the end of this condition, long enough for the
    // call that reads its bytes.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    // A real number here differs from the 0 returned for a path that cannot be examined, so a file
    // that vanished does not compare equal to one that was there.
    return st.st_ino;
}

// Asks all top-level widgets of the application, not just the main window, so a message box left
// open counts too. Hidden ones are also in the list, hence the test for visibility.
bool anyWindowVisible()
{
    const auto windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget *w) { return w->isVisible(); });
}

// Everything of the window that a failed save must leave as it was.
QStringList stateOf(frmTermika &w, const WindowFixture &f)
{
    // The state is kept as text, one string per item, so that two states can be compared in one
    // step and a mismatch names the item that changed.
    QStringList state;
    state << QStringLiteral("anzahl=%1").arg(int(w.tabelle.anzahl))
          << QStringLiteral("geaendert=%1").arg(int(w.geaendert))
          << QStringLiteral("vorgang_offen=%1").arg(int(w.vorgang_offen))
          << QStringLiteral("modus=%1").arg(int(w.modus))
          << QStringLiteral("txtBegriff=[%1] %2").arg(w.txtBegriff->text()).arg(w.txtBegriff->isEnabled())
          << QStringLiteral("txtErklaerung=[%1] %2").arg(w.txtErklaerung->text()).arg(w.txtErklaerung->isEnabled())
          << QStringLiteral("cmdEnde=") + f.endCaption() << QStringLiteral("cmdAbbrechen=") + f.cancelCaption()
          << QStringLiteral("option=%1").arg(f.selectedOption())
          << QStringLiteral("list=%1 %2").arg(f.listTexts().join(QLatin1Char('|'))).arg(w.lstBegriffe->isEnabled());
    // Records are numbered from 1. Begriff and Erklaerung go in through one call of arg, so a
    // percent sign with a digit in the first is not taken for the place of the second.
    for (int k = 1; k <= w.tabelle.anzahl; ++k)
        state << QStringLiteral("satz %1=[%2][%3]")
                     .arg(k)
                     .arg(w.tabelle.daten(k).begriff.text(), w.tabelle.daten(k).erklaerung.text());
    return state;
}

// The ways a user ends a run once nothing is pending.
enum class Ending { EndeClick, AbbrechenClick, AltE, AltA, Frame };

// The question about saving comes up while this call is running, so its answer has to be queued
// beforehand.
void endBy(WindowFixture &f, Ending how)
{
    switch (how) {
    case Ending::EndeClick:
        f.click(f.w().cmdEnde);
        break;
    case Ending::AbbrechenClick:
        f.click(f.w().cmdAbbrechen);
        break;
    case Ending::AltE:
        f.altKey('e');
        break;
    case Ending::AltA:
        f.altKey('a');
        break;
    case Ending::Frame:
        // What the close box, the window menu and the desktop's close
        // keystroke all end in.
        f.w().close();
        break;
    }
}

} // namespace

// Qt Test calls a slot ending in _data first and then runs the slot of the same name once per row;
// the slots without such a partner run once.
class TestStartAndEnd : public QObject
{
    Q_OBJECT

private slots:
    void start_data();
    void start();
    void captionsBeforeTheWindowIsSeen();
    void activatesOnlyOnce();
    void quit_data();
    void quit();
    void quitInEveryMode_data();
    void quitInEveryMode();
    void failedSave_data();
    void failedSave();
    void brokenPathSaysWhy_data();
    void brokenPathSaysWhy();
};

// Each row gives the file and what must follow from it: the dialogs, the list texts in display
// order, the record number behind each list entry, and whether the window is gone afterwards.
void TestStartAndEnd::start_data()
{
    QTest::addColumn<std::optional<QByteArray>>("file");
    QTest::addColumn<QList<Shown>>("messages");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QList<int>>("itemData");
    QTest::addColumn<bool>("unloaded");

    QStringList fifty;
    QList<int> fiftyNumbers;
    const Records numbered = numberedRecords(50);
    for (int k = 0; k < 50; ++k) {
        // The numbered terms are expected in the order they were generated, so entry k of the
        // list, counted from 0, belongs to record k + 1.
        fifty << padded(numbered.at(k).first);
        fiftyNumbers << k + 1;
    }

    // A missing file is no failure: the window stays open with an empty list. An empty file gives
    // the same list but without the beep and the notice.
    QTest::newRow("no file: beep, notice, empty list")
        << std::optional<QByteArray>() << QList<Shown>({beepSound(), box("Es ist noch keine Datei angelegt worden")})
        << QStringList() << QList<int>() << false;
    QTest::newRow("empty file: no message, empty list")
        << std::optional<QByteArray>(QByteArray()) << QList<Shown>() << QStringList() << QList<int>() << false;
    // The file holds Zebra, Apfel, Maus as records 1, 2, 3; sorted as Apfel, Maus, Zebra they
    // carry the numbers 2, 3, 1.
    QTest::newRow("Zebra Apfel Maus: sorted, item data are record numbers")
        << std::optional<QByteArray>(threeRecordsFile()) << QList<Shown>()
        << QStringList({padded("Apfel"), padded("Maus"), padded("Zebra")}) << QList<int>({2, 3, 1}) << false;
    QTest::newRow("fifty records: all of them")
        << std::optional<QByteArray>(fileOf(numbered)) << QList<Shown>() << fifty << fiftyNumbers << false;
    // One record past the fifty of the row above, which still load. Nothing of the file may stay
    // in the list, not even the first fifty.
    QTest::newRow("fifty-one records: error 9, window unloaded")
        << std::optional<QByteArray>(fileOf(numberedRecords(51))) << QList<Shown>({box("sonstiger Fehler, Nr. 9")})
        << QStringList() << QList<int>() << true;
    // Three records are six lines; the seventh is a term whose explanation line is missing.
    QTest::newRow("odd number of lines: error 62, window unloaded")
        << std::optional<QByteArray>(threeRecordsFile() + "\"Igel                \"\r\n")
        << QList<Shown>({box("sonstiger Fehler, Nr. 62")}) << QStringList() << QList<int>() << true;
}

void TestStartAndEnd::start()
{
    QFETCH(std::optional<QByteArray>, file);
    QFETCH(QList<Shown>, messages);
    QFETCH(QStringList, list);
    QFETCH(QList<int>, itemData);
    QFETCH(bool, unloaded);

    WindowFixture f;
    f.start(file);
    QCOMPARE(f.dialogs.shown, messages);
    QCOMPARE(f.listTexts(), list);
    QCOMPARE(f.listItemData(), itemData);
    QCOMPARE(f.w().isUnloaded(), unloaded);
    if (unloaded) {
        QVERIFY(!anyWindowVisible());
        // Gives events still in the queue time to run; the log compared again shows that the
        // unloaded window raises no further message.
        QTest::qWait(50);
        QCOMPARE(f.dialogs.shown, messages);
        // The checks that follow need a window that is still open.
        return;
    }

    frmTermika &w = f.w();
    QVERIFY(w.isVisible());
    QCOMPARE(w.windowTitle(), QStringLiteral("Termika"));
    // At the start the window is in mode 0, where the list is shown but cannot be used, even when
    // it has entries.
    QVERIFY(!w.lstBegriffe->isEnabled());
    QCOMPARE(f.focusName(), QStringLiteral("txtBegriff"));
    QCOMPARE(f.selectedOption(), 0);
    QCOMPARE(int(w.modus), 0);
    QCOMPARE(int(w.vorgang_offen), int(rt::False));
    QCOMPARE(int(w.geaendert), int(rt::False));
    QCOMPARE(f.endCaption(), idleEnde);
    QCOMPARE(f.cancelCaption(), idleAbbrechen);
    QVERIFY(w.txtBegriff->text().isEmpty() && w.txtBegriff->isEnabled());
    QVERIFY(w.txtErklaerung->text().isEmpty() && w.txtErklaerung->isEnabled());
    QCOMPARE(int(w.tabelle.anzahl), list.size());
    // The table keeps the order of the file, whatever the list shows.
    const QByteArray bytes = file.value_or(QByteArray());
    // The + 1 skips the opening quote: record 1 has its term at byte 1, record 2 at byte 79. A
    // term that is not found gives -1 and fails, since the expected offset is at least 1.
    for (int k = 1; k <= w.tabelle.anzahl; ++k)
        QVERIFY(bytes.indexOf(rt::encodeCp1252(w.tabelle.daten(k).begriff.text())) == (k - 1) * 78 + 1);

    // The first keystroke goes into the term box, although cmdAbbrechen
    // comes first in the tab order.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q);
    QCOMPARE(w.txtBegriff->text(), QStringLiteral("q"));
}

// The window is built by hand here and not by WindowFixture, because the event filter has to be in
// place between construction and load().
void TestStartAndEnd::captionsBeforeTheWindowIsSeen()
{
    // Notes the captions at the moment of the first show event, before the window has handled it.
    // Overriding a virtual function needs no Q_OBJECT, which a class local to a function could not
    // have.
    struct FirstShow : QObject
    {
        QStringList seen;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            // Only the first show event counts; a later one must not add the captions again.
            if (event->type() == QEvent::Show && seen.isEmpty()) {
                // The cast holds because the filter is installed on the frmTermika alone.
                auto &w = *static_cast<frmTermika *>(watched);
                seen << w.windowTitle() << w.fraAuswahl->title() << w.cmdAbbrechen->text() << w.cmdEnde->text();
                for (int i = 0; i < 3; ++i)
                    seen << w.optAuswahl->button(i)->text();
                seen << w.lblBegriff->text() << w.lblErklaerung->text() << w.lblBegriffe->text();
            }
            // Returning false passes the event on, so the window is shown as usual.
            return false;
        }
    } watcher;

    // Dialogs, directory and watcher are declared before the window and so outlive it, since
    // locals are destroyed in reverse order.
    ScriptedDialogs dialogs;
    WorkDir dir;
    // An empty file keeps the notice about a missing file out of this test.
    dir.write(QStringLiteral("begriffe.txt"), QByteArray());
    setUpProgram();
    frmTermika w;
    w.installEventFilter(&watcher);
    w.load();
    QCOMPARE(watcher.seen, QStringList({"Termika", "Wählen Sie", "Programm &abbrechen", "&Ende", "erfassen", "ändern",
                                        "löschen", "Begriff", "Erklärung", "Begriffe"}));
    // Polls while events are processed, since activation need not be complete when load() returns.
    QTRY_VERIFY(w.isActivated());
}

void TestStartAndEnd::activatesOnlyOnce()
{
    WindowFixture f;
    f.start(std::nullopt);
    // The beep and the notice about the missing file. A second reading would raise them again,
    // which is how the count below would reveal it.
    QCOMPARE(f.dialogs.shown.size(), 2);
    f.type(f.w().txtBegriff, QStringLiteral("Haus"));

    // Hidden and shown again, and activated again, as after a return from
    // another application: the file is not read a second time.
    f.w().hide();
    f.w().show();
    f.w().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.w()));
    QTest::qWait(50);
    QCOMPARE(f.dialogs.shown.size(), 2);
    QCOMPARE(f.w().txtBegriff->text(), QStringLiteral("Haus"));
    QCOMPARE(int(f.w().tabelle.anzahl), 0);
}

// Five ways of ending times three situations make fifteen rows. They share their expectations, so
// the frame must behave exactly as the buttons and the Alt keys do.
void TestStartAndEnd::quit_data()
{
    QTest::addColumn<bool>("changed");
    QTest::addColumn<int>("how");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QList<Shown>>("messages");
    QTest::addColumn<bool>("saved");

    const QList<Shown> none;
    const QList<Shown> asked = {saveQuestion};
    struct Way
    {
        const char *name;
        Ending how;
    };
    const Way ways[] = {{"Ende clicked", Ending::EndeClick},
                        {"Programm abbrechen clicked", Ending::AbbrechenClick},
                        {"Alt+E", Ending::AltE},
                        {"Alt+A", Ending::AltA},
                        {"closed through the frame", Ending::Frame}};
    for (const Way &way : ways) {
        QTest::addRow("unchanged, %s: no question, file untouched", way.name)
            << false << int(way.how) << QList<int>() << none << false;
        QTest::addRow("changed, %s, OK: saved", way.name)
            << true << int(way.how) << QList<int>({rt::AnswerOk}) << asked << true;
        // Abbrechen declines the saving, not the quitting: the window is unloaded in this case
        // too, and the added record is lost.
        QTest::addRow("changed, %s, Abbrechen: file untouched", way.name)
            << true << int(way.how) << QList<int>({rt::AnswerCancel}) << asked << false;
    }
}

void TestStartAndEnd::quit()
{
    QFETCH(bool, changed);
    QFETCH(int, how);
    QFETCH(QList<int>, answers);
    QFETCH(QList<Shown>, messages);
    QFETCH(bool, saved);

    WindowFixture f;
    const QByteArray before = threeRecordsFile();
    f.start(before);
    // Taken after the start and before the ending, so that it covers just the part of the run that
    // may write the file.
    const ino_t inode = inodeOf(f.dir.filePath(QStringLiteral("begriffe.txt")));
    if (changed) {
        f.addEntry(QStringLiteral("Haus"), QStringLiteral("Gebäude"));
        QCOMPARE(int(f.w().geaendert), int(rt::True));
        // The idle caption shows that the entry has been taken over and nothing is pending;
        // otherwise the button would act on the entry and not end the run.
        QCOMPARE(f.endCaption(), idleEnde);
    }
    // Drops the notice that adding the entry raised, so that only the dialogs of the ending are
    // compared.
    f.dialogs.clear();
    for (int a : answers)
        f.dialogs.answer({a});

    endBy(f, Ending(how));

    QCOMPARE(f.dialogs.shown, messages);
    QCOMPARE(f.dialogs.unanswered(), 0);
    QVERIFY(f.w().isUnloaded());
    QVERIFY(!anyWindowVisible());
    if (saved) {
        // The old records keep their bytes and the new one follows them.
        QCOMPARE(f.fileBytes(), before + recordBytes(QStringLiteral("Haus"), QStringLiteral("Gebäude")));
    } else {
        QCOMPARE(f.fileBytes(), before);
        QCOMPARE(inodeOf(f.dir.filePath(QStringLiteral("begriffe.txt"))), inode);
    }
}

// Four ways in three modes make twelve rows; closing through the frame is left to the quit test.
void TestStartAndEnd::quitInEveryMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("how");
    const std::pair<const char *, Ending> buttons[] = {{"Ende clicked", Ending::EndeClick},
                                                       {"Alt+E", Ending::AltE},
                                                       {"Programm abbrechen clicked", Ending::AbbrechenClick},
                                                       {"Alt+A", Ending::AltA}};
    for (int mode = 0; mode < 3; ++mode) {
        for (const auto &[name, how] : buttons)
            QTest::addRow("%s, %s", modeName[mode], name) << mode << int(how);
    }
}

// Nothing changed, nothing pending: either button ends the program in every
// mode without a question and leaves the file alone.
void TestStartAndEnd::quitInEveryMode()
{
    QFETCH(int, mode);
    QFETCH(int, how);
    WindowFixture f;
    const QByteArray file = threeRecordsFile();
    f.start(file);
    // The window starts in mode 0, so that row is tested without touching the option buttons.
    if (mode != 0)
        f.clickOption(mode);
    QCOMPARE(int(f.w().modus), mode);
    QCOMPARE(f.endCaption(), idleEnde);
    QCOMPARE(f.cancelCaption(), idleAbbrechen);

    endBy(f, Ending(how));

    QCOMPARE(f.dialogs.shown, QList<Shown>());
    QVERIFY(f.w().isUnloaded());
    QCOMPARE(f.fileBytes(), file);
}

// Each kind of failure is met once through a button or its key and once through the frame, and
// must report the same error number both ways.
void TestStartAndEnd::failedSave_data()
{
    QTest::addColumn<bool>("diskFull");
    QTest::addColumn<int>("how");
    QTest::addColumn<int>("error");

    QTest::newRow("read-only disk, Ende clicked") << false << int(Ending::EndeClick) << 70;
    QTest::newRow("read-only disk, closed through the frame") << false << int(Ending::Frame) << 70;
    QTest::newRow("full disk, Alt+A") << true << int(Ending::AltA) << 61;
    QTest::newRow("full disk, closed through the frame") << true << int(Ending::Frame) << 61;
}

void TestStartAndEnd::failedSave()
{
    QFETCH(bool, diskFull);
    QFETCH(int, how);
    QFETCH(int, error);

    // Mounted over the work directory itself; the disk goes before the
    // directory is removed.
    WindowFixture f;
    std::unique_ptr<ScratchDisk> disk;
    QString why;
    if (diskFull) {
        // The small disk is mounted before the start, because a mount hides what the directory
        // held; the file must be written onto it.
        disk = ScratchDisk::tmpfs(f.dir.path(), "size=64k", &why);
        if (!disk)
            SCRATCH_DISK_MISSING(why);
        QVERIFY(disk->enter());
    }
    const QByteArray before = threeRecordsFile();
    f.start(before);
    const QString path = f.dir.filePath(QStringLiteral("begriffe.txt"));
    f.addEntry(QStringLiteral("Haus"), QStringLiteral("Gebäude"));
    // Typed but not taken over. A term without an explanation leaves nothing pending, so the
    // buttons still end the run, and the text is something the failed save could lose.
    f.type(f.w().txtBegriff, QStringLiteral("Igel"));
    if (diskFull) {
        // Filled only now, since the file and the added entry needed room before.
        QVERIFY2(disk->fill(QStringLiteral("fuellung")), "the small disk did not fill up");
    } else {
        // Binding the directory onto itself makes it a mount of its own, which can be turned
        // read-only. This comes after the start, because the file had to be written first.
        disk = ScratchDisk::bind(f.dir.path(), f.dir.path(), &why);
        if (!disk)
            SCRATCH_DISK_MISSING(why);
        QVERIFY2(disk->setReadOnly(true, &why), qPrintable(why));
        QVERIFY(disk->enter());
    }
    const ino_t inode = inodeOf(path);
    // Taken immediately before the ending, with the disk already blocked, so that a difference can
    // come only from the failed save.
    const QStringList state = stateOf(f.w(), f);
    f.dialogs.clear();
    f.dialogs.answer({rt::AnswerOk});

    endBy(f, Ending(how));

    QCOMPARE(f.dialogs.shown, QList<Shown>({saveQuestion, box(saveFailure(error))}));
    QVERIFY(!f.w().isUnloaded());
    QVERIFY(f.w().isVisible());
    QCOMPARE(stateOf(f.w(), f), state);
    QCOMPARE(f.fileBytes(), before);
    QCOMPARE(inodeOf(path), inode);
    // No temporary file is left; the copy of the unsaved changes stays
    // while the window holds them.
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("begriffe")),
             QStringList({ownCopyName(), "begriffe.txt"}));

    // The user frees the disk and ends again: the question comes again and
    // the changes reach the file.
    if (diskFull)
        QVERIFY(QFile::remove(disk->filePath(QStringLiteral("fuellung"))));
    else
        QVERIFY2(disk->setReadOnly(false, &why), qPrintable(why));
    f.dialogs.clear();
    f.dialogs.answer({rt::AnswerOk});
    endBy(f, Ending(how));
    QCOMPARE(f.dialogs.shown, QList<Shown>({saveQuestion}));
    QVERIFY(f.w().isUnloaded());
    // Haus was taken over and is saved; Igel stood only in the box and does not reach the file.
    QCOMPARE(f.fileBytes(), before + recordBytes(QStringLiteral("Haus"), QStringLiteral("Gebäude")));
}

// The file's place taken away while the program runs, each in a way that
// gives another error number; no root needed.
enum class Breakage { FolderRemoved, FolderInPlaceOfFile, LinkThroughAFile };

// The numbers tell the user which kind of obstacle the save met, so each breakage must keep its
// own.
void TestStartAndEnd::brokenPathSaysWhy_data()
{
    QTest::addColumn<int>("breakage");
    QTest::addColumn<int>("error");

    QTest::newRow("working folder removed: 53") << int(Breakage::FolderRemoved) << 53;
    QTest::newRow("a folder named begriffe.txt: 75") << int(Breakage::FolderInPlaceOfFile) << 75;
    QTest::newRow("begriffe.txt links below a plain file: 76") << int(Breakage::LinkThroughAFile) << 76;
}

void TestStartAndEnd::brokenPathSaysWhy()
{
    QFETCH(int, breakage);
    QFETCH(int, error);

    WindowFixture f;
    f.start(fileOf(threeRecords()));
    f.addEntry(QStringLiteral("Haus"), QStringLiteral("Gebäude"));
    const QString file = f.dir.filePath(QStringLiteral("begriffe.txt"));
    // The file goes first in each case: the folder and the link need its name, which must be free.
    QVERIFY(QFile::remove(file));
    switch (Breakage(breakage)) {
    case Breakage::FolderRemoved:
        QVERIFY(QDir(f.dir.path()).removeRecursively());
        break;
    case Breakage::FolderInPlaceOfFile:
        QVERIFY(QDir().mkdir(file));
        break;
    // The link's target treats the plain file notiz as a folder, so the path cannot be followed to
    // its end.
    case Breakage::LinkThroughAFile:
        f.dir.write(QStringLiteral("notiz"), "x");
        QVERIFY(QFile::link(f.dir.filePath(QStringLiteral("notiz/begriffe.txt")), file));
        break;
    }
    f.dialogs.clear();
    // The second answer is for the question about the link, which only one of the breakages
    // raises; that is why the test does not check for unused answers.
    f.dialogs.answer({rt::AnswerOk, rt::AnswerYes});

    endBy(f, Ending::EndeClick);

    QList<Shown> expected{saveQuestion};
    // A link in the file's place since the load: the save says where it
    // leads before it tries.
    if (Breakage(breakage) == Breakage::LinkThroughAFile)
        expected << box(QStringLiteral("Die Datei begriffe.txt führt seit dem Laden zu einer anderen Datei: Sie ist "
                                       "jetzt ein Verweis auf %1.\r\nSollen die Datensätze trotzdem dort gespeichert "
                                       "werden?")
                            .arg(f.dir.filePath(QStringLiteral("notiz/begriffe.txt"))),
                        rt::YesNoButtons, QStringLiteral("Sätze speichern"));
    expected << box(saveFailure(error));
    QCOMPARE(f.dialogs.shown, expected);
    // The added record exists only in the window now, so the failed save must not close it.
    QVERIFY(!f.w().isUnloaded());
    QVERIFY(f.w().isVisible());
}

QTEST_MAIN(TestStartAndEnd)
#include "test_start_and_end.moc"

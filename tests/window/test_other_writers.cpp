// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What others do to begriffe.txt and its copy while a run edits it, or
// after one was cut short: another program writes the file, the copy has
// no place to go, a cut rewrite meets a file that was changed since.

#include "window_fixture.h"

#include "companion_file.h"
#include "data_file.h"
#include "own_files.h"
#include "record_table.h"
#include "recovery_copy.h"
#include "scratch_disk.h"

#include "command_button.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Shown = ScriptedDialogs::Shown;

const QString Copy = QStringLiteral(".begriffe.txt.ungespeichert");
const QString OverwriteQuestion = QStringLiteral(
    "Die Datei begriffe.txt wurde seit dem Laden von einem anderen Programm geändert.\r\nSoll sie trotzdem "
    "überschrieben werden?");
const QString NoCopyWarning = QStringLiteral("Die übernommenen Änderungen konnten nicht zusätzlich gesichert "
                                             "werden.\r\nSie sind erst sicher, wenn sie beim Beenden gespeichert "
                                             "werden.");

QByteArray maus()
{
    return recordBytes(QStringLiteral("Maus"), QStringLiteral("Nagetier"));
}

QByteArray igel()
{
    return recordBytes(QStringLiteral("Igel"), QStringLiteral("stachlig"));
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Writes the bytes over the file where it is, as cp -p or rsync --inplace
// do; keeping its time also as they do, to the nanosecond, or else within
// the second its time already names.
void rewriteInPlace(const QString &path, const QByteArray &bytes, bool keepTime)
{
    struct stat before = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    struct timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
    if (!keepTime)
        times[1].tv_nsec = before.st_mtim.tv_nsec == 999999999 ? 0 : before.st_mtim.tv_nsec + 1;
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    struct stat after = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_size, before.st_size);
    QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
}

} // namespace

class TestOtherWriters : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void changedByAnotherProgram_data();
    void changedByAnotherProgram();
    void changedWhileTheRestoreQuestionIsOpen_data();
    void changedWhileTheRestoreQuestionIsOpen();
    void copyWithoutAPlace();
    void killedRunsOfferedNewestFirst();
    void cutRewriteAtTheStart_data();
    void cutRewriteAtTheStart();
    void saveWithoutABackup();

private:
    QTemporaryDir m_state;
};

void TestOtherWriters::init()
{
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path()));
}

void TestOtherWriters::changedByAnotherProgram_data()
{
    QTest::addColumn<bool>("fileAtStart");
    QTest::addColumn<QString>("other"); // what the other program does
    QTest::addColumn<int>("answer"); // to the question, if it comes

    QTest::newRow("nothing changed") << true << "" << 0;
    QTest::newRow("appended a record, Ja") << true << "append" << int(rt::AnswerYes);
    QTest::newRow("appended a record, Nein") << true << "append" << int(rt::AnswerNo);
    QTest::newRow("replaced it by a new file, Nein") << true << "replace" << int(rt::AnswerNo);
    QTest::newRow("made it where none was, Nein") << false << "replace" << int(rt::AnswerNo);
    QTest::newRow("made it where none was, Ja") << false << "replace" << int(rt::AnswerYes);
    // Every record has a fixed width: a changed explanation keeps the size,
    // and cp -p, rsync -t --inplace or touch -r keep the old time too.
    QTest::newRow("rewrote it in place, same size, old time, Nein")
        << true << "in place, old time" << int(rt::AnswerNo);
    QTest::newRow("rewrote it in place, same size, old time, Ja") << true << "in place, old time" << int(rt::AnswerYes);
    QTest::newRow("rewrote it in place, same size, same second, Nein")
        << true << "in place, same second" << int(rt::AnswerNo);
    // The same bytes under a new time or a new inode: nothing to lose.
    QTest::newRow("wrote the same bytes again") << true << "same bytes" << 0;
    QTest::newRow("replaced it by a file of the same bytes") << true << "same bytes, new file" << 0;
}

void TestOtherWriters::changedByAnotherProgram()
{
    QFETCH(bool, fileAtStart);
    QFETCH(QString, other);
    QFETCH(int, answer);
    WindowFixture f;
    f.start(fileAtStart ? std::optional<QByteArray>(maus()) : std::nullopt);
    f.dialogs.clear();
    f.addEntry(QStringLiteral("Haus"), QStringLiteral("Gebäude"));
    const QByteArray ours =
        (fileAtStart ? maus() : QByteArray()) + recordBytes(QStringLiteral("Haus"), QStringLiteral("Gebäude"));
    QByteArray theirs = fileAtStart ? maus() : QByteArray();
    if (other == QLatin1String("append")) {
        QFile file(f.dir.filePath(QStringLiteral("begriffe.txt")));
        QVERIFY(file.open(QIODevice::Append));
        QCOMPARE(file.write(igel()), igel().size());
        theirs += igel();
    } else if (other.startsWith(QLatin1String("in place"))) {
        theirs = recordBytes(QStringLiteral("Maus"), QStringLiteral("Nagetyr"));
        QCOMPARE(theirs.size(), maus().size());
        rewriteInPlace(f.dir.filePath(QStringLiteral("begriffe.txt")), theirs, other.endsWith(QLatin1String("time")));
    } else if (other == QLatin1String("same bytes")) {
        rewriteInPlace(f.dir.filePath(QStringLiteral("begriffe.txt")), maus(), false);
        other.clear();
    } else if (other == QLatin1String("same bytes, new file")) {
        const QString fresh = f.dir.filePath(QStringLiteral("neu.tmp"));
        writeFile(fresh, maus());
        QCOMPARE(::rename(QFile::encodeName(fresh).constData(),
                          QFile::encodeName(f.dir.filePath(QStringLiteral("begriffe.txt"))).constData()),
                 0);
        other.clear();
    } else if (other == QLatin1String("replace")) {
        const QString fresh = f.dir.filePath(QStringLiteral("neu.tmp"));
        writeFile(fresh, igel());
        QVERIFY(QFile::remove(f.dir.filePath(QStringLiteral("begriffe.txt"))) || !fileAtStart);
        QVERIFY(QFile::rename(fresh, f.dir.filePath(QStringLiteral("begriffe.txt"))));
        theirs = igel();
    }

    f.dialogs.clear();
    f.dialogs.answer({rt::AnswerOk, answer});
    f.click(f.w().cmdEnde);
    QList<Shown> expected{saveQuestion};
    if (!other.isEmpty())
        expected << box(OverwriteQuestion, rt::YesNoButtons, QStringLiteral("Sätze speichern"));
    QCOMPARE(f.dialogs.shown, expected);
    const bool kept = answer == rt::AnswerNo;
    // Declining keeps the window with its changes, and the other's file.
    QCOMPARE(f.w().isUnloaded(), !kept);
    QCOMPARE(f.fileBytes(), kept ? theirs : ours);
    QCOMPARE(f.w().geaendert, rt::True);
    QCOMPARE(f.dir.exists(ownCopyName()), kept);
    if (kept) {
        // Asked again at the next end, and saved then.
        f.dialogs.clear();
        f.dialogs.answer({rt::AnswerOk, rt::AnswerYes});
        f.click(f.w().cmdEnde);
        QCOMPARE(f.dialogs.shown.size(), 2);
        QVERIFY(f.w().isUnloaded());
        QCOMPARE(f.fileBytes(), ours);
    }
}

void TestOtherWriters::changedWhileTheRestoreQuestionIsOpen_data()
{
    QTest::addColumn<int>("restore");

    QTest::newRow("Ja") << int(rt::AnswerYes);
    QTest::newRow("Nein") << int(rt::AnswerNo);
}

void TestOtherWriters::changedWhileTheRestoreQuestionIsOpen()
{
    // The state that the save compares with is the file before the
    // question: a change while it is open is asked about. Nein reads the
    // changed file, which is then no change of another program's.
    QFETCH(int, restore);
    WindowFixture f;
    f.dir.write(Copy, maus() + igel());
    const QString file = f.dir.filePath(QStringLiteral("begriffe.txt"));
    const QByteArray theirs = recordBytes(QStringLiteral("Maus"), QStringLiteral("Nagetyr"));
    bool changed = false;
    f.dialogs.whileShown([&](const Shown &shown) {
        if (!changed && shown.text.startsWith(QLatin1String("Es gibt ungespeicherte"))) {
            changed = true;
            rewriteInPlace(file, theirs, true);
        }
    });
    f.dialogs.answer({restore});
    f.start(maus());
    QVERIFY(changed);
    if (restore == rt::AnswerNo)
        f.addEntry(QStringLiteral("Haus"), QStringLiteral("Gebäude"));
    f.dialogs.clear();
    f.dialogs.answer({rt::AnswerOk, rt::AnswerNo});
    f.click(f.w().cmdEnde);
    QList<Shown> expected{saveQuestion};
    if (restore == rt::AnswerYes)
        expected << box(OverwriteQuestion, rt::YesNoButtons, QStringLiteral("Sätze speichern"));
    QCOMPARE(f.dialogs.shown, expected);
    QCOMPARE(f.w().isUnloaded(), restore == rt::AnswerNo);
    QCOMPARE(f.fileBytes(), restore == rt::AnswerYes
                                ? theirs
                                : theirs + recordBytes(QStringLiteral("Haus"), QStringLiteral("Gebäude")));
}

void TestOtherWriters::copyWithoutAPlace()
{
    // A folder in the copy's place and no state directory to be had (its
    // place is a file): the user hears it at the first commit without a
    // copy, not at every one, and again only after a copy was written.
    WindowFixture f;
    QVERIFY(QDir(f.dir.path()).mkdir(ownCopyName()));
    const QString noState = f.dir.filePath(QStringLiteral("kein-ordner"));
    writeFile(noState, "x");
    qputenv("XDG_STATE_HOME", QFile::encodeName(noState));
    f.start(maus());
    const auto commit = [&f](const QString &term) {
        f.dialogs.clear();
        f.addEntry(term, QStringLiteral("Erklärung"));
        return f.dialogs.texts();
    };
    const QString taken = QStringLiteral("Datensatz zum Begriff %1 wurde übernommen!");
    QCOMPARE(commit(QStringLiteral("Eins")), QStringList({NoCopyWarning, taken.arg("Eins")}));
    QCOMPARE(commit(QStringLiteral("Zwei")), QStringList({taken.arg("Zwei")}));
    QVERIFY(QDir(f.dir.path()).rmdir(ownCopyName()));
    QCOMPARE(commit(QStringLiteral("Drei")), QStringList({taken.arg("Drei")}));
    QVERIFY(f.dir.exists(ownCopyName()));
    QVERIFY(QFile::remove(f.dir.filePath(ownCopyName())));
    QVERIFY(QDir(f.dir.path()).mkdir(ownCopyName()));
    QCOMPARE(commit(QStringLiteral("Vier")), QStringList({NoCopyWarning, taken.arg("Vier")}));
}

namespace {

// A run in a process of its own that commits the records and is killed, as
// far as its files go (it ends without its end): true when its copy went
// where expected.
bool killedRunCommits(const QList<QPair<QString, QString>> &records, const QString &where)
{
    const pid_t run = ::fork();
    if (run == 0) {
        fixDataFilePath();
        RecordTable table;
        readDataFile(table);
        bool written = true;
        for (const auto &record : records) {
            table.anzahl += 1;
            table.daten(table.anzahl).begriff = record.first;
            table.daten(table.anzahl).erklaerung = record.second;
            written = written && writeRecoveryCopy(table);
        }
        ::_exit(written && ownRecoveryCopy().startsWith(where + QLatin1Char('/')) ? 0 : 1);
    }
    int status = 0;
    return ::waitpid(run, &status, 0) == run && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

void TestOtherWriters::killedRunsOfferedNewestFirst()
{
    // Two runs killed: the first left its copy beside the file; the folder
    // was read-only for the second, whose copy went to the state directory.
    // The next start offers the newer, the one after it the older, and none
    // is removed unasked.
    WindowFixture f;
    QString why;
    const auto disk = ScratchDisk::tmpfs(f.dir.filePath(QStringLiteral("laufwerk")), "size=1m", &why);
    if (!disk)
        QSKIP(qPrintable(why));
    QVERIFY(disk->enter());
    writeFile(disk->filePath(QStringLiteral("begriffe.txt")), maus());
    QVERIFY(killedRunCommits({{QStringLiteral("Alt"), QStringLiteral("älter")}}, disk->path()));
    QVERIFY(disk->setReadOnly(true, &why));
    QVERIFY(killedRunCommits({{QStringLiteral("Neu"), QStringLiteral("neuer")}, {QStringLiteral("Neu2"), QString()}},
                             rt::stateDirectory()));
    QVERIFY(disk->setReadOnly(false, &why));

    f.dialogs.answer({rt::AnswerYes});
    f.start(std::nullopt);
    QCOMPARE(f.listTexts(), QStringList({"Maus                ", "Neu                 ", "Neu2                "}));
    f.dialogs.answer({rt::AnswerCancel});
    f.click(f.w().cmdEnde);
    QVERIFY(f.w().isUnloaded());

    WindowFixture next;
    QVERIFY(QDir::setCurrent(disk->path()));
    next.dialogs.answer({rt::AnswerYes});
    next.start(std::nullopt);
    QCOMPARE(next.listTexts(), QStringList({"Alt                 ", "Maus                "}));
}

void TestOtherWriters::cutRewriteAtTheStart_data()
{
    QTest::addColumn<QString>("left"); // what begriffe.txt holds after the cut
    QTest::addColumn<bool>("cleanUp"); // the start's clean-up runs (it holds the file)
    QTest::addColumn<QString>("told"); // the box, by its first sentence after the common one

    // The new contents were Maus and Igel, the old ones Maus.
    QTest::newRow("changed by something else since") << "theirs" << true
                                                     << ". Die Datei enthält jetzt Daten, die nicht von diesem "
                                                        "Speichern stammen; Termika lässt sie, wie sie ist.";
    QTest::newRow("the new size kept before its bytes: put back, nothing told") << "zeros" << true << "";
    QTest::newRow("new sectors after old ones: put back, nothing told") << "mixed" << true << "";
    QTest::newRow("the copies cannot be read: nothing put back")
        << "unreadable" << true
        << ", und Termika konnte den Inhalt von vor dem Speichern nicht zurückschreiben. Die Datei kann "
           "beschädigt sein.";
    QTest::newRow("no clean-up (another run holds the file): nothing told") << "theirs" << false << "";
}

void TestOtherWriters::cutRewriteAtTheStart()
{
    // A rewrite in place was cut short. The start puts the old contents
    // back where the file holds what a cut rewrite can leave, and tells
    // only what it found and did.
    QFETCH(QString, left);
    QFETCH(bool, cleanUp);
    QFETCH(QString, told);
    WindowFixture f;
    const QString real = rt::realFilePath(f.dir.filePath(QStringLiteral("begriffe.txt")));
    QVERIFY(rt::makePrivateDirectory(rt::stateDirectory()));
    const QString old = rt::stateFile(real, QStringLiteral("alt"));
    const QString written = rt::stateFile(real, QStringLiteral("neu"));
    writeFile(old, maus());
    if (left == QLatin1String("unreadable"))
        QVERIFY(QDir().mkdir(written));
    else
        writeFile(written, maus() + igel());
    QByteArray now = recordBytes(QStringLiteral("Zebra"), QStringLiteral("gestreift"));
    if (left == QLatin1String("zeros"))
        now = maus() + QByteArray(igel().size(), '\0');
    else if (left == QLatin1String("mixed"))
        now = (maus() + igel()).left(10) + maus().mid(10) + igel().left(20);
    f.dir.write(QStringLiteral("begriffe.txt"), now);
    if (cleanUp)
        removeLeftovers();
    f.start(std::nullopt);
    const bool putBack = cleanUp && (left == QLatin1String("zeros") || left == QLatin1String("mixed"));
    QCOMPARE(f.dialogs.texts(),
             told.isEmpty() ? QStringList()
                            : QStringList({QStringLiteral("Ein Speichern von begriffe.txt wurde abgebrochen") + told
                                           + QStringLiteral("\r\nIhr Inhalt von vor dem Speichern liegt in ") + old
                                           + QLatin1Char('.')}));
    QCOMPARE(f.fileBytes(), putBack ? maus() : now);
    QCOMPARE(QFileInfo::exists(old), !putBack);
}

void TestOtherWriters::saveWithoutABackup()
{
    // A file with a second name is rewritten in place; where neither the
    // state directory nor the file's own takes a file for its old contents,
    // the save is told to have run without one, as a commit without its
    // copy is. An ordinary user meets a closed directory, root a disk that
    // has no inode left.
    WindowFixture f;
    QString why;
    std::unique_ptr<ScratchDisk> disk;
    QString at = f.dir.path();
    if (ScratchDisk::runAsRoot()) {
        disk = ScratchDisk::tmpfs(f.dir.filePath(QStringLiteral("laufwerk")), "size=1m,nr_inodes=3", &why);
        if (!disk)
            QSKIP(qPrintable(why));
        QVERIFY(disk->enter());
        at = disk->path();
    }
    writeFile(at + QStringLiteral("/begriffe.txt"), maus());
    QVERIFY(::link(QFile::encodeName(at + QStringLiteral("/begriffe.txt")).constData(),
                   QFile::encodeName(at + QStringLiteral("/zweiter-name.txt")).constData())
            == 0);
    // The state directory would have to be made below a file.
    writeFile(m_state.filePath(QStringLiteral("datei")), "x");
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.filePath(QStringLiteral("datei/state"))));
    if (!disk)
        QVERIFY(QFile::setPermissions(at, QFile::ReadOwner | QFile::ExeOwner));
    const auto reopen =
        qScopeGuard([&] { QFile::setPermissions(at, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
    f.start(std::nullopt);
    f.dialogs.clear();
    f.addEntry(QStringLiteral("Igel"), QStringLiteral("stachlig"));
    f.dialogs.answer({rt::AnswerOk});
    f.click(f.w().cmdEnde);
    QCOMPARE(f.dialogs.texts(),
             QStringList({NoCopyWarning, QStringLiteral("Datensatz zum Begriff Igel wurde übernommen!"),
                          QStringLiteral("Sollen die Datensätze gespeichert werden"),
                          QStringLiteral("Der alte Inhalt von begriffe.txt konnte beim Speichern nicht zusätzlich "
                                         "gesichert werden.\r\nDie Datei ist gespeichert; ein Stromausfall während "
                                         "des Speicherns hätte sie beschädigen können.")}));
    QFile saved(at + QStringLiteral("/zweiter-name.txt"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), maus() + igel());
}

QTEST_MAIN(TestOtherWriters)
#include "test_other_writers.moc"

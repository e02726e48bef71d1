// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The recovery copies, one per run, with real files and real processes: a
// run in a child process holds its copy while it lives; what a start offers
// and removes, and what a run's end removes, is checked byte for byte and by
// mode in the folders themselves.

#include "companion_file.h"
#include "data_file.h"
#include "file_replacement.h"
#include "own_files.h"
#include "record_table.h"
#include "recovery_copy.h"
#include "work_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

using rt::encoded;

namespace {

const QString Copy = QStringLiteral(".begriffe.txt.ungespeichert");
const QString FileName = QStringLiteral("begriffe.txt");

RecordTable tableOf(const QStringList &terms)
{
    RecordTable table;
    for (const QString &term : terms) {
        table.anzahl += 1;
        table.daten(table.anzahl).begriff = term;
        table.daten(table.anzahl).erklaerung = QStringLiteral("Erklärung");
    }
    return table;
}

QByteArray bytesOf(const QStringList &terms)
{
    QByteArray bytes;
    for (const QString &term : terms)
        bytes += recordBytes(term, QStringLiteral("Erklärung"));
    return bytes;
}

QStringList termsOf(const RecordTable &table)
{
    QStringList terms;
    for (rt::Integer k = 1; k <= table.anzahl; k += 1)
        terms << table.daten(k).begriff.text().trimmed();
    return terms;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &bytes, const QDateTime &modified = QDateTime())
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::NewOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    file.close();
    if (modified.isValid())
        QVERIFY(setModified(path, modified));
}

int modeOf(const QString &path)
{
    struct stat st = {};
    return ::lstat(encoded(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A run in a process of its own: it does its part (its copy written, a
// temporary of its own held …), says whether that went well, and lives
// until it is killed, holding what it holds.
class Run
{
public:
    explicit Run(const std::function<bool()> &part)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            const char byte = part() ? 'y' : 'n';
            if (::write(ready[1], &byte, 1) != 1)
                ::_exit(2);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char byte = 0;
        m_ready = ::read(ready[0], &byte, 1) == 1 && byte == 'y';
        ::close(ready[0]);
    }
    ~Run() { kill(); }
    Run(const Run &) = delete;
    Run &operator=(const Run &) = delete;

    bool ready() const { return m_ready; }

    // As a kill would end it: nothing of its end runs.
    void kill()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    bool m_ready = false;
};

// A run whose copy holds the terms: where it went goes to *where.
Run *runWithCopy(const QStringList &terms, QString *where)
{
    int paths[2];
    if (::pipe(paths) != 0)
        return nullptr;
    auto *run = new Run([&terms, paths] {
        fixDataFilePath();
        const bool written = writeRecoveryCopy(tableOf(terms));
        const QByteArray path = encoded(ownRecoveryCopy()) + '\n';
        return written && ::write(paths[1], path.constData(), size_t(path.size())) == path.size();
    });
    ::close(paths[1]);
    QByteArray path;
    char c = 0;
    while (::read(paths[0], &c, 1) == 1 && c != '\n')
        path += c;
    ::close(paths[0]);
    *where = QFile::decodeName(path);
    return run;
}

// Offers every copy in turn, each declined (Nein): the names, in order.
QStringList offeredInTurn()
{
    QStringList offered;
    while (offerRecoveryCopy() && offered.size() < 10) {
        RecordTable table;
        readRecoveryCopy(table);
        offered << termsOf(table).join(QLatin1Char(','));
        removeOfferedRecoveryCopy();
    }
    return offered;
}

} // namespace

class TestRecoveryCopy : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("termika")); }
    void init();
    void cleanup();
    void runNames_data();
    void runNames();
    void livingRunsCopyNeverOffered_data();
    void livingRunsCopyNeverOffered();
    void endedCopiesNewestFirst();
    void adoptedCopyGoesAtTheNextCommit_data();
    void adoptedCopyGoesAtTheNextCommit();
    void leftoverTemporaries();
    void copyOfAFuseFolder();

private:
    std::unique_ptr<WorkDir> m_dir;
};

void TestRecoveryCopy::init()
{
    m_dir = std::make_unique<WorkDir>();
    QVERIFY(QDir().mkdir(m_dir->filePath(QStringLiteral("zustand"))));
    qputenv("XDG_STATE_HOME", encoded(m_dir->filePath(QStringLiteral("zustand"))));
    QVERIFY(QDir().mkdir(m_dir->filePath(QStringLiteral("ordner"))));
    QVERIFY(QDir::setCurrent(m_dir->filePath(QStringLiteral("ordner"))));
    m_dir->write(QStringLiteral("ordner/") + FileName, bytesOf({QStringLiteral("Datei")}));
    fixDataFilePath();
}

void TestRecoveryCopy::cleanup()
{
    removeRecoveryCopy();
    m_dir.reset();
}

void TestRecoveryCopy::runNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("host"); // empty: no run's name

    QTest::newRow("host, process, second") << "rechner.4711.1767000000"
                                           << "rechner";
    QTest::newRow("a host with dots") << "pc-3.buero.example.12.1767000000"
                                      << "pc-3.buero.example";
    QTest::newRow("the earlier version's temporary") << "termika-Ab12Cd" << QString();
    QTest::newRow("a damaged copy put aside") << "rechner.4711.1767000000.beschaedigt" << QString();
    QTest::newRow("the second damaged copy") << "rechner.4711.1767000000.beschaedigt.2" << QString();
    QTest::newRow("a run's temporary") << "rechner.4711.1767000000.termika-Ab12Cd" << QString();
    QTest::newRow("no host") << ".4711.1767000000" << QString();
    QTest::newRow("a blank in the host") << "mein rechner.4711.1767000000" << QString();
    QTest::newRow("a slash in the host") << "a/b.4711.1767000000" << QString();
    QTest::newRow("not a number") << "rechner.x.1767000000" << QString();
    QTest::newRow("no second") << "rechner.4711." << QString();
}

void TestRecoveryCopy::runNames()
{
    QFETCH(QString, name);
    QFETCH(QString, host);
    QString found;
    QCOMPARE(rt::isRunName(name, &found), !host.isEmpty());
    QCOMPARE(found, host);
    // This run's own name is one, and the same for the whole run.
    QVERIFY(rt::isRunName(rt::runName(), &found));
    QCOMPARE(found, rt::runHost());
    QCOMPARE(rt::runName(), rt::runName());
}

void TestRecoveryCopy::livingRunsCopyNeverOffered_data()
{
    QTest::addColumn<bool>("beside");
    QTest::newRow("beside the file") << true;
    QTest::newRow("in the state directory (the folder is everyone's, not sticky)") << false;
}

void TestRecoveryCopy::livingRunsCopyNeverOffered()
{
    // While its run lives, a copy is neither offered nor removed, by a
    // start, its clean-up or another run's end; once the run is killed, it
    // is offered.
    QFETCH(bool, beside);
    const QString folder = QDir::currentPath();
    if (!beside)
        QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions(0x7777)));
    QString theirs;
    std::unique_ptr<Run> run(runWithCopy({QStringLiteral("Seins")}, &theirs));
    QVERIFY(run && run->ready());
    QVERIFY2(theirs.startsWith(beside ? folder : rt::stateDirectory()), qPrintable(theirs));
    QVERIFY(QFileInfo(theirs).fileName().contains(QLatin1String(".ungespeichert.") + rt::runHost() + QLatin1Char('.')));
    const QByteArray bytes = bytesOf({QStringLiteral("Seins")});
    QCOMPARE(readFile(theirs), bytes);
    QCOMPARE(modeOf(theirs), 0600);

    QVERIFY(!offerRecoveryCopy());
    removeLeftovers();
    QVERIFY(writeRecoveryCopy(tableOf({QStringLiteral("Meins")})));
    const QString mine = ownRecoveryCopy();
    QVERIFY(mine != theirs);
    QCOMPARE(readFile(mine), bytesOf({QStringLiteral("Meins")}));
    QVERIFY(!offerRecoveryCopy());
    removeOfferedRecoveryCopy();
    removeRecoveryCopy();
    QVERIFY(!QFileInfo::exists(mine));
    QCOMPARE(readFile(theirs), bytes);
    QCOMPARE(modeOf(theirs), 0600);

    run->kill();
    QStringList expected{FileName};
    if (beside)
        expected.prepend(QFileInfo(theirs).fileName());
    QCOMPARE(entries(folder), expected);
    QVERIFY(offerRecoveryCopy());
    RecordTable table;
    readRecoveryCopy(table);
    QCOMPARE(termsOf(table), QStringList({"Seins"}));
}

void TestRecoveryCopy::endedCopiesNewestFirst()
{
    // Copies of ended runs (one under the earlier version's single name,
    // one beside, one in the state directory) are offered the newest
    // first, one at a time; each Nein removes only that one. Files that are
    // no copies of the user's are never offered and stay as they are.
    const QDateTime base = QDateTime::currentDateTime().addDays(-1);
    const QString folder = QDir::currentPath();
    const QString state = rt::stateFile(realDataFilePath(), QStringLiteral("ungespeichert"));
    QVERIFY(rt::makePrivateDirectory(rt::stateDirectory()));
    writeFile(folder + QLatin1Char('/') + Copy, bytesOf({QStringLiteral("Alt")}), base);
    writeFile(folder + QLatin1Char('/') + Copy + QStringLiteral(".rechner.100.1767000000"),
              bytesOf({QStringLiteral("Neuer")}), base.addSecs(60));
    writeFile(state + QStringLiteral(".pc.buero.200.1767000001"), bytesOf({QStringLiteral("Neuest")}),
              base.addSecs(120));
    const QStringList others{Copy + QStringLiteral(".rechner.100.1767000000.beschaedigt"),
                             Copy + QStringLiteral(".rechner.100.1767000000.termika-Ab12Cd"),
                             Copy + QStringLiteral(".kein-lauf"), Copy + QStringLiteral(".beschaedigt.2")};
    for (const QString &name : others)
        writeFile(folder + QLatin1Char('/') + name, bytesOf({QStringLiteral("Keine")}), base.addSecs(600));
    const QString link = Copy + QStringLiteral(".verweis.300.1767000002");
    QVERIFY(QFile::link(folder + QLatin1Char('/') + others.first(), folder + QLatin1Char('/') + link));

    QCOMPARE(offeredInTurn(), QStringList({"Neuest", "Neuer", "Alt"}));
    QStringList left = others;
    left << link << FileName;
    left.sort();
    QCOMPARE(entries(folder), left);
    for (const QString &name : others)
        QCOMPARE(readFile(folder + QLatin1Char('/') + name), bytesOf({QStringLiteral("Keine")}));
    QCOMPARE(entries(rt::stateDirectory()), QStringList());
}

void TestRecoveryCopy::adoptedCopyGoesAtTheNextCommit_data()
{
    QTest::addColumn<QString>("left"); // the name of the ended run's copy
    QTest::newRow("under the earlier version's name") << Copy;
    QTest::newRow("an ended run's") << Copy + QStringLiteral(".rechner.100.1767000000");
}

void TestRecoveryCopy::adoptedCopyGoesAtTheNextCommit()
{
    // Ja: the ended run's copy stays until this run's own holds its records,
    // and goes then; a living run's copy beside it is never touched.
    QFETCH(QString, left);
    const QString folder = QDir::currentPath();
    const QString ended = folder + QLatin1Char('/') + left;
    writeFile(ended, bytesOf({QStringLiteral("Verwaist")}), QDateTime::currentDateTime().addDays(-1));
    QString theirs;
    std::unique_ptr<Run> run(runWithCopy({QStringLiteral("Lebt")}, &theirs));
    QVERIFY(run && run->ready());

    QVERIFY(offerRecoveryCopy());
    RecordTable table;
    readRecoveryCopy(table);
    QCOMPARE(termsOf(table), QStringList({"Verwaist"}));
    QCOMPARE(readFile(ended), bytesOf({QStringLiteral("Verwaist")}));
    table.anzahl += 1;
    table.daten(table.anzahl).begriff = QStringLiteral("Dazu");
    table.daten(table.anzahl).erklaerung = QStringLiteral("Erklärung");
    QVERIFY(writeRecoveryCopy(table));
    const QString mine = ownRecoveryCopy();
    QCOMPARE(readFile(mine), bytesOf({QStringLiteral("Verwaist"), QStringLiteral("Dazu")}));
    QCOMPARE(modeOf(mine), 0600);
    QVERIFY(!QFileInfo::exists(ended));
    QStringList expected{QFileInfo(mine).fileName(), QFileInfo(theirs).fileName(), FileName};
    expected.sort();
    QCOMPARE(entries(folder), expected);

    removeRecoveryCopy();
    QCOMPARE(entries(folder), QStringList({QFileInfo(theirs).fileName(), FileName}));
    QCOMPARE(readFile(theirs), bytesOf({QStringLiteral("Lebt")}));
    run->kill();
    QCOMPARE(offeredInTurn(), QStringList({"Lebt"}));
}

void TestRecoveryCopy::leftoverTemporaries()
{
    // The start's clean-up removes the temporaries of ended runs' copies
    // and of the earlier version's, not the one a living run is writing.
    const QString folder = QDir::currentPath();
    const QString ownPrefix = rt::temporaryPrefix(Copy + QStringLiteral(".rechner.100.1767000000"));
    writeFile(folder + QLatin1Char('/') + ownPrefix + QStringLiteral("Ab12Cd"), "halb");
    writeFile(folder + QLatin1Char('/') + rt::temporaryPrefix(Copy) + QStringLiteral("Xy34Zw"), "halb");
    const QString stranger =
        folder + QLatin1Char('/') + rt::temporaryPrefix(Copy + QStringLiteral(".kein-lauf")) + QStringLiteral("Uv56Ts");
    writeFile(stranger, "fremd");
    int names[2];
    QVERIFY(::pipe(names) == 0);
    Run writing([folder, names] {
        QString path;
        const int fd =
            rt::createOwnTemporary(folder, rt::temporaryPrefix(Copy + QLatin1Char('.') + rt::runName()), &path);
        const QByteArray name = encoded(QFileInfo(path).fileName()) + '\n';
        return fd >= 0 && rt::lockWhole(fd) && ::write(names[1], name.constData(), size_t(name.size())) == name.size();
    });
    ::close(names[1]);
    QVERIFY(writing.ready());
    QByteArray living;
    char c = 0;
    while (::read(names[0], &c, 1) == 1 && c != '\n')
        living += c;
    ::close(names[0]);

    removeLeftovers();
    QStringList expected{FileName, QFileInfo(stranger).fileName(), QString::fromUtf8(living)};
    expected.sort();
    QCOMPARE(entries(folder), expected);
    writing.kill();
    removeLeftovers();
    QCOMPARE(entries(folder), QStringList({QFileInfo(stranger).fileName(), FileName}));
}

void TestRecoveryCopy::copyOfAFuseFolder()
{
    // On a FUSE file system (a passthrough, as sshfs is one to a server) a
    // lock is not seen by every process that sees the file: the copy goes
    // to the state directory, and a run's copy that lies there beside the
    // file is offered only when this machine wrote it.
    const QString bindfs = QStandardPaths::findExecutable(QStringLiteral("bindfs"));
    if (bindfs.isEmpty())
        QSKIP("bindfs is not installed (run.sh --with-tests installs it)");
    if (::access("/dev/fuse", R_OK | W_OK) != 0)
        QSKIP("needs root: a FUSE mount (/dev/fuse is not the user's to open)");
    const QString source = m_dir->filePath(QStringLiteral("quelle"));
    const QString mounted = m_dir->filePath(QStringLiteral("freigabe"));
    QVERIFY(QDir().mkdir(source) && QDir().mkdir(mounted));
    QCOMPARE(QProcess::execute(bindfs, {source, mounted}), 0);
    const auto unmount = qScopeGuard([this, &mounted] {
        QDir::setCurrent(m_dir->path());
        QProcess::execute(QStringLiteral("fusermount"), {QStringLiteral("-u"), mounted});
    });
    QVERIFY(!rt::onLocalFileSystem(mounted));
    QVERIFY(rt::onLocalFileSystem(source));
    const QDateTime earlier = QDateTime::currentDateTime().addDays(-1);
    writeFile(source + QLatin1Char('/') + FileName, bytesOf({QStringLiteral("Datei")}));
    const QString ours = Copy + QLatin1Char('.') + rt::runHost() + QStringLiteral(".100.1767000000");
    const QString another = Copy + QStringLiteral(".anderer-rechner.100.1767000000");
    writeFile(source + QLatin1Char('/') + ours, bytesOf({QStringLiteral("Hier")}), earlier);
    writeFile(source + QLatin1Char('/') + another, bytesOf({QStringLiteral("Dort")}), earlier.addSecs(60));
    QVERIFY(QDir::setCurrent(mounted));
    fixDataFilePath();

    QVERIFY(writeRecoveryCopy(tableOf({QStringLiteral("Meins")})));
    QVERIFY2(ownRecoveryCopy().startsWith(rt::stateDirectory() + QLatin1Char('/')), qPrintable(ownRecoveryCopy()));
    QCOMPARE(readFile(ownRecoveryCopy()), bytesOf({QStringLiteral("Meins")}));
    QCOMPARE(modeOf(ownRecoveryCopy()), 0600);
    QCOMPARE(offeredInTurn(), QStringList({"Hier"}));
    removeRecoveryCopy();
    QCOMPARE(entries(source), QStringList({another, FileName}));
    QCOMPARE(readFile(source + QLatin1Char('/') + another), bytesOf({QStringLiteral("Dort")}));
}

QTEST_APPLESS_MAIN(TestRecoveryCopy)
#include "test_recovery_copy.moc"

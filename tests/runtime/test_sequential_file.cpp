// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "runtime_error.h"
#include "sequential_file.h"
#include "work_dir.h"

#include <QFile>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

namespace {
const QString Name = QStringLiteral("felder.txt");

// Reads every field until the end-of-file test says so.
QStringList readAll(const QString &path)
{
    rt::InputFile file(path);
    QStringList fields;
    // The end test has to come before the read, since readField at the end raises error 62. It
    // must also see past trailing blank lines: after "b" and two empty lines the loop has to stop,
    // not read once more.
    while (!file.atEnd())
        fields << file.readField();
    file.close();
    return fields;
}
} // namespace

// Pins down the file format in both directions: a field is written as a quoted line ending in CR
// LF, while reading also accepts a bare CR or LF and unquoted text. The bytes are Windows-1252, so
// ä is the single byte E4 and € is 80.
class TestSequentialFile : public QObject
{
    Q_OBJECT

private slots:
    void readFields_data();
    void readFields();
    void readPastEndIs62();
    void writeFieldIsOneQuotedLine_data();
    void writeFieldIsOneQuotedLine();
    void writeThenReadGivesFieldsBack();
    void localReadsKeepTheirCaches();
};

void TestSequentialFile::readFields_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("fields");

    QTest::newRow("quoted fields with CR LF")
        << QByteArray("\"Haus  \"\r\n\"Geb\xE4ude\"\r\n") << QStringList{"Haus  ", "Gebäude"};
    QTest::newRow("quoted fields with LF only") << QByteArray("\"Haus\"\n\"Baum\"\n") << QStringList{"Haus", "Baum"};
    QTest::newRow("quoted fields with CR only") << QByteArray("\"Haus\"\r\"Baum\"\r") << QStringList{"Haus", "Baum"};
    QTest::newRow("last line without line end") << QByteArray("\"Haus\"\r\n\"Baum\"") << QStringList{"Haus", "Baum"};
    QTest::newRow("comma inside quotes") << QByteArray("\"a, b\"\r\n") << QStringList{"a, b"};
    // The field ends at the last quote of the line, not the next one, so the quote after 3 belongs
    // to the text. The writer does not escape quotes, and this rule is what lets such fields be
    // read back.
    QTest::newRow("inner quote runs to the last quote")
        << QByteArray("\"Zoll 3\" lang\"\r\n\"x\"\r\n") << QStringList{"Zoll 3\" lang", "x"};
    QTest::newRow("text behind the closing quote dropped") << QByteArray("\"Haus\" Rest\r\n") << QStringList{"Haus"};
    QTest::newRow("missing closing quote takes the line")
        << QByteArray("\"Haus\r\n\"Baum\"\r\n") << QStringList{"Haus", "Baum"};
    QTest::newRow("unquoted fields, one a line")
        << QByteArray("Haus\r\nGeb\xE4ude\r\n") << QStringList{"Haus", "Gebäude"};
    QTest::newRow("unquoted fields separated by comma") << QByteArray("Haus,Baum\r\n") << QStringList{"Haus", "Baum"};
    QTest::newRow("unquoted field loses surrounding blanks") << QByteArray("  Haus \t\r\n") << QStringList{"Haus"};
    QTest::newRow("blank lines between and after skipped")
        << QByteArray("\"a\"\r\n\r\n\"b\"\r\n\r\n\r\n") << QStringList{"a", "b"};
    // Two quotes make a field of length zero, unlike a blank line, which makes none.
    QTest::newRow("empty quoted field") << QByteArray("\"\"\r\n\"b\"\r\n") << QStringList{"", "b"};
    // Everything from byte 1A on is ignored, so the complete field "b" behind it must not appear.
    QTest::newRow("Ctrl-Z ends the file") << QByteArray("\"a\"\r\n\x1A\"b\"\r\n") << QStringList{"a"};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
}

void TestSequentialFile::readFields()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, fields);
    WorkDir dir;
    dir.write(Name, bytes);
    QCOMPARE(readAll(dir.filePath(Name)), fields);
}

void TestSequentialFile::readPastEndIs62()
{
    WorkDir dir;
    // The blank line after the field matters: the second read finds nothing else and must raise,
    // not return an empty field.
    dir.write(Name, "\"a\"\r\n\r\n");
    rt::InputFile file(dir.filePath(Name));
    QCOMPARE(file.readField(), QStringLiteral("a"));
    try {
        file.readField();
        QFAIL("read past the end gave no error");
    } catch (const rt::RuntimeError &e) {
        QCOMPARE(e.number(), 62);
    }
}

void TestSequentialFile::writeFieldIsOneQuotedLine_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("trailing spaces kept") << QStringLiteral("Haus  ") << QByteArray("\"Haus  \"\r\n");
    QTest::newRow("umlaut and euro") << QStringLiteral("ä€") << QByteArray("\"\xE4\x80\"\r\n");
    QTest::newRow("inner quote unescaped") << QStringLiteral("3\" lang") << QByteArray("\"3\" lang\"\r\n");
    QTest::newRow("comma unescaped") << QStringLiteral("a,b") << QByteArray("\"a,b\"\r\n");
    QTest::newRow("empty field") << QString() << QByteArray("\"\"\r\n");
}

void TestSequentialFile::writeFieldIsOneQuotedLine()
{
    QFETCH(QString, field);
    QFETCH(QByteArray, bytes);
    WorkDir dir;
    rt::OutputFile file(dir.filePath(Name));
    file.writeField(field);
    file.close();
    QCOMPARE(dir.read(Name), bytes);
}

void TestSequentialFile::writeThenReadGivesFieldsBack()
{
    WorkDir dir;
    // The lone quote is the tightest case: it is written as three quotes in a row, and reading
    // from the first to the last leaves the middle one.
    const QStringList fields{"  führend", "Komma, Punkt.", "Zitat \"so\" hier",
                             "\"",        "€uro",          QString(50, QLatin1Char('x'))};
    {
        rt::OutputFile file(dir.filePath(Name));
        for (const QString &f : fields)
            file.writeField(f);
        file.close();
    }
    QCOMPARE(readAll(dir.filePath(Name)), fields);
}

void TestSequentialFile::localReadsKeepTheirCaches()
{
    // Direct reads are only for shares; and where a disk refuses a direct
    // read of a buffer that is not aligned, the read goes through the
    // caches instead of failing.
    WorkDir dir;
    dir.write(Name, "\"Haus\"\r\n");
    const int fd = ::open(QFile::encodeName(dir.filePath(Name)).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    rt::readPastCaches(fd);
    QCOMPARE(::fcntl(fd, F_GETFL) & O_DIRECT, 0);
    // Here the test sets the flag itself, added to the flags already there. A file system without
    // direct reads refuses it and the test is skipped; QSKIP returns at once, so the descriptor is
    // closed first.
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_DIRECT) != 0) {
        ::close(fd);
        QSKIP("the temporary directory's file system has no direct reads");
    }
    char buffer[64];
    // Direct reads usually need address and length aligned to the disk's block size; 9 bytes are
    // no such length, and the + 1 shifts the address. The file holds 6 + 2 = 8 bytes, so a request
    // for 9 must report 8.
    const ssize_t n = rt::readSome(fd, buffer + 1, 9);
    ::close(fd);
    QCOMPARE(QByteArray(buffer + 1, int(n)), QByteArray("\"Haus\"\r\n"));
}

QTEST_APPLESS_MAIN(TestSequentialFile)
#include "test_sequential_file.moc"

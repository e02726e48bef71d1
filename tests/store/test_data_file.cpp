// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "codepage.h"
#include "file_calls.h"
#include "glossary.h"
#include "record_table.h"
#include "work_dir.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/stat.h>

#include <memory>

namespace {

// load() and save() take no path, so each test makes its WorkDir first and finds the file there
// under this name.
const QString FileName = QStringLiteral("begriffe.txt");

QString term(int k)
{
    return QStringLiteral("Begriff %1").arg(k);
}

// The comma is there on purpose: in an unquoted field it would end the field. With a two-digit
// number the text has 27 characters, well within the 50 of the field.
QString explanation(int k)
{
    return QStringLiteral("Erklärung Nr. %1, mit Komma").arg(k);
}

// The bytes of records 1..count of the numbered fixture.
QByteArray numberedFile(int count)
{
    QByteArray bytes;
    // Numbering starts at 1 like the record numbers, so numberedFile(3) holds Begriff 1 to Begriff
    // 3 in 3 * 78 = 234 bytes.
    for (int k = 1; k <= count; ++k)
        bytes += recordBytes(term(k), explanation(k));
    return bytes;
}

QStringList numberedTerms(int count)
{
    QStringList terms;
    for (int k = 1; k <= count; ++k)
        terms << term(k);
    return terms;
}

// Kept apart from the terms because a load that breaks off in the middle of a record leaves one
// term more than explanations.
QStringList numberedExplanations(int count)
{
    QStringList result;
    for (int k = 1; k <= count; ++k)
        result << explanation(k);
    return result;
}

// Appends in the order of the list, so the first pair becomes record 1.
std::unique_ptr<RecordTable> tableWith(const Records &records)
{
    auto table = std::make_unique<RecordTable>();
    for (const auto &[b, e] : records)
        table->satz_anhaengen(b, e);
    return table;
}

} // namespace

// Checks the format of the data file from both sides: tables are saved and the bytes compared, and
// bytes laid down by hand are loaded and the table compared. Every test works in a WorkDir of its
// own and starts from a new table, since a load adds to what the table already holds.
class TestDataFile : public QObject
{
    Q_OBJECT

private slots:
    void hausGebaeudeIs78Bytes();
    void awkwardRecordsRoundTrip_data();
    void awkwardRecordsRoundTrip();
    void unencodableCharacters_data();
    void unencodableCharacters();
    void everyByteComesBack();
    void loading_data();
    void loading();
    void loadingAppendsBehindPresentRecords();
    void savingUnderTheFoundName_data();
    void savingUnderTheFoundName();
    void emptyTableEmptiesTheFile();
    void recordsKeepTableOrder();
};

// Spells out one record byte by byte, without recordBytes, so that the format is fixed
// independently of the helper that the other tests rely on.
void TestDataFile::hausGebaeudeIs78Bytes()
{
    WorkDir dir;
    const auto table = tableWith({{"Haus", "Gebäude"}});
    QCOMPARE(save(*table), 0);

    // Each field is a line of its own: quote, text padded with spaces, quote, CR LF. That makes 1
    // + 20 + 1 + 2 = 24 bytes for the term and 1 + 50 + 1 + 2 = 54 for the explanation. Haus needs
    // 16 spaces, Gebäude 43, its ä being the single byte E4.
    const QByteArray expected = QByteArray("\x22\x48\x61\x75\x73") + QByteArray(16, '\x20') + "\x22\x0D\x0A"
                                + QByteArray("\x22\x47\x65\x62\xE4\x75\x64\x65") + QByteArray(43, '\x20')
                                + "\x22\x0D\x0A";
    QCOMPARE(expected.size(), 78);
    // Compared as hex so that a failure shows the differing bytes, line ends and spaces included.
    QCOMPARE(dir.read(FileName).toHex(' '), expected.toHex(' '));
}

void TestDataFile::awkwardRecordsRoundTrip_data()
{
    QTest::addColumn<QString>("begriff");
    QTest::addColumn<QString>("erklaerung");

    // Exactly 20 and 50 characters: no padding stands between the text and the closing quote.
    QTest::newRow("full width") << QStringLiteral("Donaudampfschifffahr")
                                << QStringLiteral("Fünfzig Zeichen, genau so viele wie hineinpassen!!");
    // Spaces inside the quotes belong to the field, so the reader may not trim them at the front.
    QTest::newRow("leading spaces") << QStringLiteral("   eingerückt") << QStringLiteral("  zwei Leerzeichen vorn");
    QTest::newRow("commas") << QStringLiteral("a,b,,c") << QStringLiteral(",Komma vorn, Komma hinten,");
    QTest::newRow("umlauts and sharp s") << QStringLiteral("Äöüß") << QStringLiteral("Größenverhältnisse ÄÖÜ äöü");
    QTest::newRow("euro sign") << QStringLiteral("€-Preis") << QStringLiteral("kostet 5 € oder 10 €");
    // The explanation contains a quote followed directly by a comma, which looks like the end of a
    // field and the start of the next. It must still come back as one field.
    QTest::newRow("inner double quote") << QStringLiteral("Zoll 3\" lang")
                                        << QStringLiteral("er sagte \"ja\", dann ging er");
    QTest::newRow("double quote first and last") << QStringLiteral("\"zitiert\"") << QStringLiteral("\"");
    // The quote is the 20th character, so the line ends in two quotes. Doubling it on writing
    // would make the record 79 bytes long.
    QTest::newRow("quote in the last column") << QStringLiteral("Neunzehn Zeichen la\"") << QStringLiteral("x");
    // Empty fields are still written at full width, as 20 and 50 spaces, so the record keeps its
    // 78 bytes.
    QTest::newRow("empty fields") << QString() << QString();
}

void TestDataFile::awkwardRecordsRoundTrip()
{
    QFETCH(QString, begriff);
    QFETCH(QString, erklaerung);
    WorkDir dir;
    // The plain neighbour behind the awkward record shows whether the reader lost its place: a
    // field split or swallowed in record 1 would shift record 2.
    const Records records{{begriff, erklaerung}, {"Nachbar", "bleibt wie er ist"}};
    const auto written = tableWith(records);
    QCOMPARE(save(*written), 0);

    const QByteArray bytes = dir.read(FileName);
    QCOMPARE(bytes.size(), 2 * 78);
    QCOMPARE(bytes, recordBytes(begriff, erklaerung) + recordBytes("Nachbar", "bleibt wie er ist"));

    RecordTable read;
    QCOMPARE(load(read), 0);
    QCOMPARE(int(read.anzahl), 2);
    for (int k = 1; k <= 2; ++k) {
        const rt::Integer n(static_cast<std::int16_t>(k));
        // Compared with the table that was saved and not with the row's strings, because fields
        // hold their text padded to full width.
        QCOMPARE(read.daten(n).begriff.text(), written->daten(n).begriff.text());
        QCOMPARE(read.daten(n).erklaerung.text(), written->daten(n).erklaerung.text());
    }
}

void TestDataFile::unencodableCharacters_data()
{
    QTest::addColumn<QString>("begriff");
    QTest::addColumn<QString>("erklaerung");
    QTest::addColumn<QByteArray>("termLine");
    QTest::addColumn<QByteArray>("explanationLine");

    // One character outside the basic plane, which takes two UTF-16 units in a QString. Each unit
    // is encoded by itself, hence two question marks.
    const QString house = QString::fromUtf8("\xF0\x9F\x8F\xA0");
    // Builds an expected line from bytes already encoded. The field may not be longer than the
    // width: three bytes in a field of 20 get 17 spaces.
    auto line = [](const QByteArray &field, int width) {
        return '"' + field + QByteArray(width - field.size(), ' ') + "\"\r\n";
    };
    // Ω has no byte in the code page and turns into a question mark, while € and ä beside it keep
    // theirs, 80 and E4.
    QTest::newRow("greek omega between euro and umlaut")
        << QStringLiteral("Ω€ä") << QStringLiteral("Ωmega") << line("?\x80\xE4", 20) << line("?mega", 50);
    QTest::newRow("each unencodable character one ?")
        << QStringLiteral("Жa€Ωb") << QStringLiteral("ЖЖ") << line("?a\x80?b", 20) << line("??", 50);
    QTest::newRow("emoji is two ?") << QStringLiteral("Haus") + house
                                    << QStringLiteral("ein ") + house + QStringLiteral(" Haus") << line("Haus??", 20)
                                    << line("ein ?? Haus", 50);
    // 19 letters and the two units of the emoji make 21, one too many for the term. The cut leaves
    // the first half alone, which gives one question mark. In the explanation the same happens at
    // 49 + 2, and the text after it is dropped.
    QTest::newRow("emoji cut in half at 20 units")
        << QString(19, QLatin1Char('a')) + house << QString(49, QLatin1Char('b')) + house + QStringLiteral("zu viel")
        << line(QByteArray(19, 'a') + '?', 20) << line(QByteArray(49, 'b') + '?', 50);
    // Ten emoji are 20 units, so the field is exactly full and no half is cut off.
    QTest::newRow("emoji fills the field")
        << house.repeated(10) << QString() << line(QByteArray(20, '?'), 20) << line(QByteArray(), 50);
}

void TestDataFile::unencodableCharacters()
{
    QFETCH(QString, begriff);
    QFETCH(QString, erklaerung);
    QFETCH(QByteArray, termLine);
    QFETCH(QByteArray, explanationLine);
    WorkDir dir;
    // Characters that cannot be encoded are no error: the save reports 0 and writes the
    // replacement.
    QCOMPARE(save(*tableWith({{begriff, erklaerung}})), 0);
    const QByteArray bytes = dir.read(FileName);
    QCOMPARE(bytes.size(), 78);
    // The term line takes the first 24 bytes, the explanation line the remaining 54.
    QCOMPARE(bytes.left(24).toHex(' '), termLine.toHex(' '));
    QCOMPARE(bytes.mid(24).toHex(' '), explanationLine.toHex(' '));
}

void TestDataFile::everyByteComesBack()
{
    // Every byte 20..FF but the double quote, spread over the fields of as
    // many records as they take, the rest of the last field spaces.
    QByteArray all;
    // The counter is an int because an 8-bit one could never exceed 0xFF and the loop would not
    // end. The range has 224 values, 223 without the quote, which is left out as the mark around
    // the fields.
    for (int b = 0x20; b <= 0xFF; ++b) {
        if (b != 0x22)
            all += char(b);
    }
    QByteArray file;
    qsizetype pos = 0;
    while (pos < all.size()) {
        // Both fields are written even when the bytes have run out, so the file always ends with a
        // whole record. 223 bytes fill three records of 70 and put the last 13 into the term of a
        // fourth, whose explanation is all spaces.
        for (const int width : {20, 50}) {
            const QByteArray field = all.mid(pos, width);
            pos += field.size();
            file += '"' + field + QByteArray(width - field.size(), ' ') + "\"\r\n";
        }
    }
    // These five have no character assigned in Windows-1252, so a plain conversion to text and
    // back could lose them. The check makes sure that the fixture really contains them.
    for (const char undefined : {'\x81', '\x8D', '\x8F', '\x90', '\x9D'})
        QVERIFY(file.contains(undefined));

    WorkDir dir;
    dir.write(FileName, file);
    RecordTable table;
    QCOMPARE(load(table), 0);
    QCOMPARE(int(table.anzahl), int(file.size() / 78));
    // With the file gone, the bytes read below can only come from the save.
    QFile::remove(dir.filePath(FileName));
    QCOMPARE(save(table), 0);
    const QByteArray back = dir.read(FileName);
    // The sizes must agree first, as the loop indexes both arrays by the same offset.
    QCOMPARE(back.size(), file.size());
    for (qsizetype i = 0; i < file.size(); ++i) {
        // Stops at the first byte that differs. The cast to uchar shows a byte such as E4 as e4
        // and not as a negative number.
        QVERIFY2(back.at(i) == file.at(i), qPrintable(QStringLiteral("byte %1 at offset %2 came back as %3")
                                                          .arg(uchar(file.at(i)), 2, 16, QLatin1Char('0'))
                                                          .arg(i)
                                                          .arg(uchar(back.at(i)), 2, 16, QLatin1Char('0'))));
    }
}

void TestDataFile::loading_data()
{
    QTest::addColumn<QString>("kind"); // file, none, dir, fifo, dangling link
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("otherName"); // a second file beside it, if any
    QTest::addColumn<QByteArray>("otherBytes");
    QTest::addColumn<int>("error");
    // The count is given separately from the lists below because a failed load can count a record
    // whose fields are not all there.
    QTest::addColumn<int>("anzahl");
    QTest::addColumn<QStringList>("terms");
    QTest::addColumn<QStringList>("explanations");

    const QByteArray three = numberedFile(3);
    const QStringList threeTerms = numberedTerms(3);
    const QStringList threeExpl = numberedExplanations(3);
    auto crlfToLf = [](QByteArray b) { return b.replace("\r\n", "\n"); };

    // Unlike an empty file, a missing one is an error, and the table stays empty.
    QTest::newRow("missing file is 53") << "none" << FileName << QByteArray() << "" << QByteArray() << 53 << 0
                                        << QStringList() << QStringList();
    QTest::newRow("empty file has no records")
        << "file" << FileName << QByteArray() << "" << QByteArray() << 0 << 0 << QStringList() << QStringList();
    QTest::newRow("three records") << "file" << FileName << three << "" << QByteArray() << 0 << 3 << threeTerms
                                   << threeExpl;
    QTest::newRow("exactly 50 records") << "file" << FileName << numberedFile(50) << "" << QByteArray() << 0 << 50
                                        << numberedTerms(50) << numberedExplanations(50);
    // The table has room for 50 records. The 51st is refused with 9, but anzahl already stands at
    // 51, and the 50 records before it are in place.
    QTest::newRow("51 records is 9") << "file" << FileName << numberedFile(51) << "" << QByteArray() << 9 << 51
                                     << numberedTerms(50) << numberedExplanations(50);
    // The file ends after the term of record 2: that term is stored and counted, its explanation
    // is missing. Hence anzahl 2 with two terms and one explanation.
    QTest::newRow("odd number of fields is 62")
        << "file" << FileName << numberedFile(1) + "\"Begriff 2\"\r\n"
        << "" << QByteArray() << 62 << 2 << numberedTerms(2) << numberedExplanations(1);
    QTest::newRow("single term line is 62") << "file" << FileName << QByteArray("\"Haus\"\r\n") << "" << QByteArray()
                                            << 62 << 1 << QStringList{"Haus"} << QStringList();
    QTest::newRow("upper-case file name")
        << "file"
        << "BEGRIFFE.TXT" << three << "" << QByteArray() << 0 << 3 << threeTerms << threeExpl;
    QTest::newRow("mixed-case file name")
        << "file"
        << "Begriffe.Txt" << three << "" << QByteArray() << 0 << 3 << threeTerms << threeExpl;
    // Both files lie side by side with different contents, so the terms loaded tell which of them
    // was read.
    QTest::newRow("exact lower-case name wins")
        << "file" << FileName << three << "BEGRIFFE.TXT" << recordBytes("Alt", "von der alten Diskette") << 0 << 3
        << threeTerms << threeExpl;
    QTest::newRow("LF-only lines") << "file" << FileName << crlfToLf(three) << "" << QByteArray() << 0 << 3
                                   << threeTerms << threeExpl;
    // The extra line end is not taken as a field. As a seventh field it would begin a fourth
    // record and the load would give 62.
    QTest::newRow("blank last line") << "file" << FileName << three + "\r\n"
                                     << "" << QByteArray() << 0 << 3 << threeTerms << threeExpl;
    // chopped(2) takes off the last CR LF, so the file ends with the closing quote.
    QTest::newRow("last line without line end")
        << "file" << FileName << three.chopped(2) << "" << QByteArray() << 0 << 3 << threeTerms << threeExpl;
    QTest::newRow("unquoted fields") << "file" << FileName << QByteArray("Haus\r\nGeb\xE4ude\r\nBaum\r\nPflanze\r\n")
                                     << "" << QByteArray() << 0 << 2 << QStringList{"Haus", "Baum"}
                                     << QStringList{"Gebäude", "Pflanze"};
    // Without quotes a comma does separate, so a single line yields both fields of a record.
    QTest::newRow("unquoted fields separated by comma")
        << "file" << FileName << QByteArray("Haus,Geb\xE4ude\r\n") << "" << QByteArray() << 0 << 1
        << QStringList{"Haus"} << QStringList{"Gebäude"};
    QTest::newRow("short quoted fields are padded")
        << "file" << FileName << QByteArray("\"Haus\"\r\n\"Geb\xE4ude\"\r\n") << "" << QByteArray() << 0 << 1
        << QStringList{"Haus"} << QStringList{"Gebäude"};
    // 30 letters are cut to 20 and 60 to 50. The surplus is dropped and does not run on into the
    // next field.
    QTest::newRow("over-long fields are cut")
        << "file" << FileName << '"' + QByteArray(30, 'T') + "\"\r\n\"" + QByteArray(60, 'E') + "\"\r\n"
        << "" << QByteArray() << 0 << 1 << QStringList{QString(20, QLatin1Char('T'))}
        << QStringList{QString(50, QLatin1Char('E'))};
    QTest::newRow("directory named begriffe.txt")
        << "dir" << FileName << QByteArray() << "" << QByteArray() << 75 << 0 << QStringList() << QStringList();
    // Opening a FIFO for reading normally waits for a writer, and none comes here. The load must
    // answer 75 instead of hanging.
    QTest::newRow("FIFO named begriffe.txt")
        << "fifo" << FileName << QByteArray() << "" << QByteArray() << 75 << 0 << QStringList() << QStringList();
    // The link exists but its target does not, which counts as a missing file.
    QTest::newRow("dangling symbolic link") << "dangling link" << FileName << QByteArray() << "" << QByteArray() << 53
                                            << 0 << QStringList() << QStringList();
}

void TestDataFile::loading()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, otherName);
    QFETCH(QByteArray, otherBytes);
    QFETCH(int, error);
    QFETCH(int, anzahl);
    QFETCH(QStringList, terms);
    QFETCH(QStringList, explanations);

    WorkDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(name));
    // The kind "none" matches no branch and leaves the directory without the file.
    if (kind == QLatin1String("file"))
        dir.write(name, bytes);
    else if (kind == QLatin1String("dir"))
        QVERIFY(QDir(dir.path()).mkdir(name));
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(path.constData(), 0644), 0);
    else if (kind == QLatin1String("dangling link"))
        QVERIFY(QFile::link(QStringLiteral("nirgends.txt"), dir.filePath(name)));
    if (!otherName.isEmpty())
        dir.write(otherName, otherBytes);

    RecordTable table;
    QCOMPARE(load(table), error);
    QCOMPARE(int(table.anzahl), anzahl);
    // Records count from 1, the list from 0. Only as many records are looked at as the row lists,
    // which may be fewer than anzahl.
    for (int k = 1; k <= terms.size(); ++k)
        QCOMPARE(table.daten(rt::Integer(std::int16_t(k))).begriff.text(), padded(terms.at(k - 1), 20));
    for (int k = 1; k <= explanations.size(); ++k)
        QCOMPARE(table.daten(rt::Integer(std::int16_t(k))).erklaerung.text(), padded(explanations.at(k - 1), 50));
}

// Loading does not clear the table: the record already there stays number 1, and the two from the
// file become 2 and 3.
void TestDataFile::loadingAppendsBehindPresentRecords()
{
    WorkDir dir;
    dir.write(FileName, numberedFile(2));
    const auto table = tableWith({{"schon da", "vorher"}});
    QCOMPARE(load(*table), 0);
    QCOMPARE(int(table->anzahl), 3);
    QCOMPARE(table->daten(1).begriff.text(), padded("schon da", 20));
    QCOMPARE(table->daten(3).begriff.text(), padded(term(2), 20));
}

void TestDataFile::savingUnderTheFoundName_data()
{
    QTest::addColumn<QStringList>("present");
    // The name that must hold the new contents; any other file present must stay as it was.
    QTest::addColumn<QString>("rewritten");

    QTest::newRow("no file yet: lower-case name") << QStringList() << FileName;
    QTest::newRow("lower-case file") << QStringList{FileName} << FileName;
    QTest::newRow("upper-case file keeps its name") << QStringList{"BEGRIFFE.TXT"} << "BEGRIFFE.TXT";
    QTest::newRow("mixed-case file keeps its name") << QStringList{"Begriffe.txt"} << "Begriffe.txt";
    QTest::newRow("lower-case wins over upper-case") << QStringList{"BEGRIFFE.TXT", FileName} << FileName;
}

void TestDataFile::savingUnderTheFoundName()
{
    QFETCH(QStringList, present);
    QFETCH(QString, rewritten);
    WorkDir dir;
    const QByteArray old = recordBytes("Alt", "vorher");
    for (const QString &name : present)
        dir.write(name, old);

    RecordTable table;
    // Without a file the load would give 53, so that row saves a table that was never loaded.
    // Otherwise the one old record comes first and the new one is appended behind it.
    if (!present.isEmpty()) {
        QCOMPARE(load(table), 0);
        QCOMPARE(int(table.anzahl), 1);
    }
    table.satz_anhaengen(QStringLiteral("Neu"), QStringLiteral("dazu"));
    QCOMPARE(save(table), 0);

    QStringList expectedNames = present;
    if (!expectedNames.contains(rewritten))
        expectedNames << rewritten;
    expectedNames.sort();
    // The listing includes hidden files, so a second spelling of the name or a temporary file left
    // behind would fail here.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name), expectedNames);
    for (const QString &name : present) {
        if (name != rewritten)
            QCOMPARE(dir.read(name), old);
    }
    const QByteArray expected = (present.isEmpty() ? QByteArray() : old) + recordBytes("Neu", "dazu");
    QCOMPARE(dir.read(rewritten), expected);
}

void TestDataFile::emptyTableEmptiesTheFile()
{
    WorkDir dir;
    dir.write(FileName, numberedFile(3));
    RecordTable table;
    QCOMPARE(load(table), 0);
    // Deleting from the end means that each number still names a record when its turn comes,
    // however the others close up.
    for (int k = 3; k >= 1; --k)
        table.satz_loeschen(rt::Integer(std::int16_t(k)));
    QCOMPARE(save(table), 0);
    // The file is emptied, not removed. This matters for the next start: an empty file loads with
    // 0, a missing one with 53.
    QVERIFY(dir.exists(FileName));
    QCOMPARE(dir.read(FileName).size(), 0);
    RecordTable again;
    QCOMPARE(load(again), 0);
    QCOMPARE(int(again.anzahl), 0);
}

void TestDataFile::recordsKeepTableOrder()
{
    WorkDir dir;
    const auto table = tableWith(threeRecords());
    // Replaces the middle record, so the result shows both that its place is kept and that saving
    // does not sort: Zebra, Birne, Maus.
    table->satz_ersetzen(2, QStringLiteral("Birne"), QStringLiteral("auch Frucht"));
    QCOMPARE(save(*table), 0);
    QCOMPARE(dir.read(FileName),
             recordBytes("Zebra", "gestreift") + recordBytes("Birne", "auch Frucht") + recordBytes("Maus", "Nagetier"));
}

QTEST_APPLESS_MAIN(TestDataFile)
#include "test_data_file.moc"

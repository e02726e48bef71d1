// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The seed corpus of the cut-rewrite fuzzer as a plain test, in every
// build: each seed goes through the fuzzer's own checks, which abort on a
// fault.

#include <QDir>
#include <QFile>
#include <QTest>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

class TestCutRewriteCorpus : public QObject
{
    Q_OBJECT

private slots:
    void seed_data();
    void seed();
};

void TestCutRewriteCorpus::seed_data()
{
    QTest::addColumn<QString>("path");
    const QDir corpus(QStringLiteral(TERMIKA_CUT_REWRITE_CORPUS));
    const QStringList seeds = corpus.entryList(QDir::Files, QDir::Name);
    QVERIFY2(seeds.size() >= 5, "the seed corpus is missing");
    for (const QString &name : seeds)
        QTest::newRow(qPrintable(name)) << corpus.filePath(name);
}

void TestCutRewriteCorpus::seed()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())),
        0);
}

QTEST_APPLESS_MAIN(TestCutRewriteCorpus)
#include "test_cut_rewrite_corpus.moc"

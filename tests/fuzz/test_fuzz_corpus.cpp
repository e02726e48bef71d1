// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A fuzz target's seed corpus as a plain test: its check
// (TERMIKA_FUZZ_CHECK) finds nothing wrong with any seed. Runs in every
// build, with or without the fuzzer, one test per target.

#include "work_dir.h"

#include <QDir>
#include <QFile>
#include <QTest>

QString TERMIKA_FUZZ_CHECK(const QByteArray &bytes);

class TestFuzzCorpus : public QObject
{
    Q_OBJECT

private slots:
    void seed_data();
    void seed();
};

void TestFuzzCorpus::seed_data()
{
    QTest::addColumn<QString>("path");
    const QDir corpus(QStringLiteral(TERMIKA_FUZZ_CORPUS));
    const QStringList seeds = corpus.entryList(QDir::Files, QDir::Name);
    QVERIFY2(seeds.size() >= 5, "the seed corpus is missing");
    for (const QString &name : seeds)
        QTest::newRow(qPrintable(name)) << corpus.filePath(name);
}

void TestFuzzCorpus::seed()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    WorkDir dir;
    const QString fault = TERMIKA_FUZZ_CHECK(bytes);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

QTEST_GUILESS_MAIN(TestFuzzCorpus)
#include "test_fuzz_corpus.moc"

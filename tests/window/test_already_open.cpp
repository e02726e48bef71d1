// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What a start is told that finds the glossary open elsewhere: who holds
// it, on this machine or another (with its last sign of life there), a
// holder nobody can vouch for, or a window opened with --trotzdem (named
// where another machine's presence file names it).

#include "expected_texts.h"
#include "file_claim.h"
#include "program_setup.h"

#include <QSysInfo>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

namespace {

const QDateTime Since(QDate(2026, 12, 24), QTime(18, 5, 9));
const QDateTime Alive(QDate(2026, 12, 26), QTime(3, 14, 7));

QString me()
{
    return QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
}

} // namespace

class TestAlreadyOpen : public QObject
{
    Q_OBJECT

private slots:
    void message_data();
    void message();
};

void TestAlreadyOpen::message_data()
{
    QTest::addColumn<bool>("known");
    QTest::addColumn<bool>("anyway");
    QTest::addColumn<QString>("host"); // empty: this machine
    QTest::addColumn<QStringList>("middle"); // the lines between the first and the way in

    QTest::newRow("a holder on this machine")
        << true << false << QString()
        << QStringList{texts::openedBy.arg(me(), QSysInfo::machineHostName(), QStringLiteral("24.12.2026, 18:05"))};
    QTest::newRow("a holder on another machine")
        << true << false << QStringLiteral("rechner-b")
        << QStringList{texts::openedBy.arg(me(), QStringLiteral("rechner-b"), QStringLiteral("24.12.2026, 18:05")),
                       texts::lastSignOfLife.arg(QStringLiteral("26.12.2026, 03:14:07"))};
    QTest::newRow("a holder nobody vouches for")
        << false << false << QStringLiteral("rechner-b") << QStringList{texts::openedByAnother};
    QTest::newRow("a window opened with --trotzdem") << false << true << QString() << QStringList{texts::openedAnyway};
    QTest::newRow("a window opened with --trotzdem on another machine")
        << true << true << QStringLiteral("rechner-b")
        << QStringList{
               texts::openedAnywayBy.arg(me(), QStringLiteral("rechner-b"), QStringLiteral("24.12.2026, 18:05")),
               texts::lastSignOfLife.arg(QStringLiteral("26.12.2026, 03:14:07"))};
}

void TestAlreadyOpen::message()
{
    QFETCH(bool, known);
    QFETCH(bool, anyway);
    QFETCH(QString, host);
    QFETCH(QStringList, middle);
    rt::ClaimHolder holder;
    holder.known = known;
    holder.anyway = anyway;
    holder.pid = 4242;
    holder.uid = uint(::geteuid());
    holder.host = host.isEmpty() ? QSysInfo::machineHostName() : host;
    holder.since = Since;
    holder.alive = Alive;
    const QStringList lines = QStringList{texts::alreadyOpen} + middle + QStringList{texts::openAnyway};
    QCOMPARE(alreadyOpenMessage(holder).split(QStringLiteral("\r\n")), lines);
}

QTEST_MAIN(TestAlreadyOpen)

#include "test_already_open.moc"

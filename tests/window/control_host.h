// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

// A plain window holding the control under test, shown and active, so that
// keys and clicks reach it as they reach the program's window.
class Host : public QWidget
{
public:
    Host() { resize(400, 300); }
    void showActive()
    {
        show();
        activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(this));
    }
};

// A run of a control's Change or Click procedure: what the control held,
// and whether the program's own write set it off (nested) or a user's event.
struct Call
{
    QString text;
    bool nested;
    friend bool operator==(const Call &a, const Call &b) { return a.text == b.text && a.nested == b.nested; }
};

inline char *toString(const Call &c)
{
    return QTest::toString(
        QStringLiteral("[%1 | %2]").arg(c.text, c.nested ? QStringLiteral("nested") : QStringLiteral("event")));
}

Q_DECLARE_METATYPE(Call)

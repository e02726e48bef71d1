// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The window's faces, and a desktop font that leaves them.

#include "caption_controls.h"
#include "command_button.h"
#include "dialog_font.h"
#include "list_box.h"
#include "option_array.h"
#include "text_box.h"
#include "window_fixture.h"

#include <QApplication>
#include <QHash>
#include <QRadioButton>
#include <QTest>

// Starts the window and reads the fonts of its controls, once as they come and once after an
// application font is set over them. Qt Test runs each test once per row of the function with the
// same name and _data. The application font belongs to the whole process, so the test that changes
// it sets it back at its end.
class TestFonts : public QObject
{
    Q_OBJECT

private slots:
    void fontsOfTheWindow_data();
    void fontsOfTheWindow();
    void desktopFontLeavesTheFaces_data();
    void desktopFontLeavesTheFaces();
};

// A desktop theme sets an application font, or one for lists, of its own
// once the window is shown.
void TestFonts::desktopFontLeavesTheFaces_data()
{
    QTest::addColumn<QString>("forClass");

    // The empty name becomes nullptr in the test, which sets the font for all widgets; a class
    // name limits it to widgets of that class or derived from it, as QListWidget is from
    // QAbstractItemView.
    QTest::newRow("application font") << QString();
    QTest::newRow("font for item views") << "QAbstractItemView";
    QTest::newRow("font for lists") << "QListWidget";
}

void TestFonts::desktopFontLeavesTheFaces()
{
    QFETCH(QString, forClass);

    // Differs in family and size from what the controls must keep, 8 or 12 points, so a font taken
    // over shows in either check.
    const QFont desktop(QStringLiteral("DejaVu Serif"), 16);
    const QByteArray className = forClass.toLatin1();
    WindowFixture f;
    f.start(threeRecordsFile());
    QApplication::setFont(desktop, forClass.isEmpty() ? nullptr : className.constData());

    const QFont small = rt::dialogFont(8);
    QCOMPARE(f.w().lstBegriffe->font().family(), small.family());
    QCOMPARE(f.w().lstBegriffe->font().pointSize(), 8);
    // The entries are drawn in it as well, rows as high as the small face needs.
    const int rowHeight = f.w().lstBegriffe->visualItemRect(f.w().lstBegriffe->item(0)).height();
    // A row laid out for the 16 point face would be at least as high as one line of it.
    QVERIFY2(rowHeight < QFontMetrics(desktop).height(), qPrintable(QString::number(rowHeight)));
    for (QWidget *control : std::initializer_list<QWidget *>{f.w().txtBegriff, f.w().cmdEnde, f.w().lblBegriffe,
                                                             f.w().optAuswahl->button(0)}) {
        QCOMPARE(control->font().family(), small.family());
        QCOMPARE(control->font().pointSize(), 12);
    }
    QApplication::setFont(small);
}

void TestFonts::fontsOfTheWindow_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("points");

    // A message box has no font of its own either.
    QTest::newRow("default window font") << "" << 8;
    QTest::newRow("list: the default") << "lstBegriffe" << 8;
    QTest::newRow("term box") << "txtBegriff" << 12;
    QTest::newRow("label") << "lblBegriffe" << 12;
    QTest::newRow("command button") << "cmdEnde" << 12;
}

void TestFonts::fontsOfTheWindow()
{
    QFETCH(QString, control);
    QFETCH(int, points);

    WindowFixture f;
    f.start(QByteArray());
    // The rows are built before there is a window, so they name the controls and the pointers are
    // looked up here. A new row needs an entry too: value() gives a null pointer for an unknown
    // name.
    const QHash<QString, const QWidget *> controls = {{QStringLiteral("lstBegriffe"), f.w().lstBegriffe},
                                                      {QStringLiteral("txtBegriff"), f.w().txtBegriff},
                                                      {QStringLiteral("lblBegriffe"), f.w().lblBegriffe},
                                                      {QStringLiteral("cmdEnde"), f.w().cmdEnde}};
    const QFont font = control.isEmpty() ? QApplication::font() : controls.value(control)->font();
    QCOMPARE(font.families().value(0), QStringLiteral("Liberation Sans"));
    QCOMPARE(font.pointSize(), points);
}

QTEST_MAIN(TestFonts)
#include "test_fonts.moc"

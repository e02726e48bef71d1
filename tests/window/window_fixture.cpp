// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "window_fixture.h"

#include "command_button.h"
#include "list_box.h"
#include "option_array.h"
#include "program_setup.h"
#include "text_box.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

// Plays the user for the window tests: sends keys and mouse clicks to the form, then reads back
// its list, captions, option and focus. start() must run before any method that reaches into the
// form, because it creates it. It writes the file first, then sets up the program and loads the
// form, so the form finds the file in place.
void WindowFixture::start(const std::optional<QByteArray> &file)
{
    // No value leaves the directory without the file, while an empty byte array still writes one
    // of zero length.
    if (file)
        dir.write(QStringLiteral("begriffe.txt"), *file);
    setUpProgram();
    m_form = std::make_unique<frmTermika>();
    m_form->load();
    // Loading may also end with the form unloaded. Waiting for activation alone would then time
    // out, and there would be no window to wait for below.
    QTRY_VERIFY(m_form->isActivated() || m_form->isUnloaded());
    if (!m_form->isUnloaded())
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void WindowFixture::type(QWidget *box, const QString &text)
{
    typeKeys(box, text);
}

void typeKeys(QWidget *box, const QString &text)
{
    // QTest::keyClicks knows ASCII only; umlauts, ß and the euro sign arrive
    // as key events carrying their text, as a German keyboard sends them.
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(box, c.toLatin1());
        } else {
            // Qt's codes for Latin-1 letters equal the capital's code point: ä (U+00E4) becomes
            // U+00C4. The event's text keeps the letter as given.
            const auto key = Qt::Key(c.toUpper().unicode());
            QTest::sendKeyEvent(QTest::Press, box, key, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, box, key, QString(c), Qt::NoModifier);
        }
    }
}

void WindowFixture::erase(QWidget *box)
{
    auto *edit = qobject_cast<QLineEdit *>(box);
    QVERIFY(edit);
    edit->setFocus();
    // Goes behind the padding too, where the End key may stop at the word. From there backspaces
    // reach every character; spaces left behind the caret would keep the loop running forever.
    edit->end(false);
    while (!edit->text().isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
}

void WindowFixture::click(QWidget *control)
{
    QTest::mouseClick(control, Qt::LeftButton);
}

void WindowFixture::clickOption(int index)
{
    QRadioButton *button = m_form->optAuswahl->button(index);
    // Clicks near the left edge, at the indicator, since the middle of a wide button can lie
    // outside the part that reacts.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

void WindowFixture::doubleClickEntry(int row)
{
    rt::ListBox *list = m_form->lstBegriffe;
    QVERIFY2(row >= 0 && row < list->count(), "no such entry");
    const QRect rect = list->visualItemRect(list->item(row));
    // The viewport receives a list's mouse events, and visualItemRect() is in its coordinates.
    QWidget *viewport = list->viewport();
    // A real double-click starts with a plain click, which selects the entry first.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, rect.center());
}

void WindowFixture::doubleClickEntry(const QString &term)
{
    // Entries are 20 characters wide, so "Apfel" is looked up with 15 spaces behind it. The match
    // is exact, and the first of equal entries wins.
    const int row = int(listTexts().indexOf(term.leftJustified(20, QLatin1Char(' '))));
    QVERIFY2(row >= 0, qPrintable(QStringLiteral("no entry ") + term));
    doubleClickEntry(row);
}

void WindowFixture::altKey(char letter)
{
    // Without a focused widget the key goes to the form itself.
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : m_form.get();
    // Expects a small letter: 'e' is 4 behind 'a', which gives Key_E.
    QTest::keyClick(target, Qt::Key(Qt::Key_A + (letter - 'a')), Qt::AltModifier);
    // An access key clicks its button at once; nothing is left pressed.
    if (m_form->isUnloaded())
        return;
    QVERIFY(!m_form->cmdEnde->isDown() && !m_form->cmdAbbrechen->isDown());
}

QStringList WindowFixture::listTexts() const
{
    QStringList texts;
    for (int i = 0; i < m_form->lstBegriffe->count(); ++i)
        texts << m_form->lstBegriffe->item(i)->text();
    return texts;
}

QList<int> WindowFixture::listItemData() const
{
    QList<int> data;
    for (int i = 0; i < m_form->lstBegriffe->count(); ++i)
        data << m_form->lstBegriffe->itemData(i);
    return data;
}

QString WindowFixture::endCaption() const
{
    return m_form->cmdEnde->text();
}

QString WindowFixture::cancelCaption() const
{
    return m_form->cmdAbbrechen->text();
}

int WindowFixture::selectedOption() const
{
    for (int i = 0; i < m_form->optAuswahl->count(); ++i) {
        if (m_form->optAuswahl->value(i))
            return i;
    }
    // No option is set.
    return -1;
}

QString WindowFixture::focusName() const
{
    const QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return QString();
    const frmTermika &form = *m_form;
    const std::pair<const QWidget *, const char *> named[] = {
        {form.txtBegriff, "txtBegriff"}, {form.txtErklaerung, "txtErklaerung"}, {form.lstBegriffe, "lstBegriffe"},
        {form.cmdEnde, "cmdEnde"},       {form.cmdAbbrechen, "cmdAbbrechen"},
    };
    for (const auto &[control, name] : named) {
        if (focus == control)
            return QString::fromLatin1(name);
    }
    for (int i = 0; i < form.optAuswahl->count(); ++i) {
        if (focus == form.optAuswahl->button(i))
            return QStringLiteral("optAuswahl(%1)").arg(i);
    }
    // A control not named above shows up by its class, so a failed comparison still tells where
    // the focus went.
    return QStringLiteral("<%1>").arg(QString::fromLatin1(focus->metaObject()->className()));
}

void WindowFixture::addEntry(const QString &begriff, const QString &erklaerung)
{
    // The boxes are not emptied first: the keys go in at the caret, so text already there stays
    // part of the entry.
    type(m_form->txtBegriff, begriff);
    type(m_form->txtErklaerung, erklaerung);
    click(m_form->cmdEnde);
}

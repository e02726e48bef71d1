// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text_box.h"

#include "codepage.h"
#include "event.h"
#include "readable_style.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QValidator>

#include <optional>

namespace rt {

namespace {

// A field must never hold a line break: the data file keeps one field per
// line. Typed, pasted or dropped text has each line break and tab turned
// into a space and other control characters dropped before the program
// sees it. A character the file's code page cannot hold becomes "?" at
// once, one per UTF-16 unit, as the file would write it: the box and the
// list then show what the next start reads back.
class SingleLineInput : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override
    {
        QString clean;
        clean.reserve(input.size());
        int cleanPos = pos;
        for (qsizetype i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            const bool crLf = c == QLatin1Char('\r') && i + 1 < input.size() && input.at(i + 1) == QLatin1Char('\n');
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t') || c == QChar::LineSeparator
                || c == QChar::ParagraphSeparator) {
                clean += QLatin1Char(' ');
                if (crLf) {
                    ++i;
                    if (i < pos)
                        --cleanPos;
                }
            } else if (c.category() == QChar::Other_Control) {
                if (i < pos)
                    --cleanPos;
            } else {
                clean += c;
            }
        }
        clean = decodeCp1252(encodeCp1252(clean));
        if (clean != input) {
            input = clean;
            pos = qBound(0, cleanPos, int(clean.size()));
        }
        return Acceptable;
    }
};

// A screen reader takes news of a box's text or caret as a sign that the
// user is at that box and may move there without a word; the focus that
// arrives a moment later is then no news and goes unspoken. The program
// writes boxes the user is not in (emptied after a confirmation, loaded
// from the list); such a box is read when the focus gets there, so while
// the program writes it, its text and caret news are held back. The
// handler is in place only for that write.
const QObject *quietBox = nullptr;
QAccessible::UpdateHandler outerHandler = nullptr;

bool isTextNews(QAccessible::Event type)
{
    switch (type) {
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
    case QAccessible::TextCaretMoved:
    case QAccessible::TextSelectionChanged:
        return true;
    default:
        return false;
    }
}

void passOnButQuietBox(QAccessibleEvent *event)
{
    if (event->object() == quietBox && isTextNews(event->type()))
        return;
    if (outerHandler) {
        outerHandler(event);
        return;
    }
    // Without a handler the toolkit hands the event to the screen reader.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(passOnButQuietBox);
}

class QuietWrite
{
public:
    explicit QuietWrite(const QObject *box)
        : m_active(!quietBox)
    {
        if (!m_active)
            return;
        quietBox = box;
        outerHandler = QAccessible::installUpdateHandler(passOnButQuietBox);
    }
    ~QuietWrite()
    {
        if (!m_active)
            return;
        QAccessible::installUpdateHandler(outerHandler);
        quietBox = nullptr;
        outerHandler = nullptr;
    }
    QuietWrite(const QuietWrite &) = delete;
    QuietWrite &operator=(const QuietWrite &) = delete;

private:
    const bool m_active;
};

} // namespace

TextBox::TextBox(QWidget *parent)
    : QLineEdit(parent)
{
    setStyle(readableStyle());
    setValidator(new SingleLineInput(this));
    // textChanged rather than textEdited: an assistive tool writes the text
    // through the accessibility interface without an edit, and that change
    // must reach the program, filtered, like a typed one.
    connect(this, &QLineEdit::textChanged, this, &TextBox::userEdited);
}

void TextBox::onChange(std::function<void()> procedure)
{
    m_change = std::move(procedure);
}

void TextBox::setText(const QString &text)
{
    if (text == m_lastText)
        return;
    // The program writes only what it read from the table; that goes in
    // unaltered, so the filter applies to the user's input alone.
    const QValidator *filter = validator();
    setValidator(nullptr);
    m_lastText = text;
    {
        std::optional<QuietWrite> quiet;
        if (!hasFocus())
            quiet.emplace(this);
        QLineEdit::setText(text);
        setValidator(filter);
        // A written text is read from its start: the caret goes to the front,
        // so a field padded with spaces does not show only its padding.
        setCursorPosition(0);
    }
    if (m_change)
        m_change();
}

int TextBox::endOfText() const
{
    const QString current = QLineEdit::text();
    qsizetype end = current.size();
    while (end > 0 && current.at(end - 1) == QLatin1Char(' '))
        --end;
    return int(end);
}

// A field read from the table is padded to its width. Typing behind the
// visible word must extend it, not land behind the padding, where the
// fixed width would cut it off again; so a click into the padding and the
// End key stop behind the last character that is not a space.
void TextBox::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && !(event->modifiers() & Qt::ShiftModifier) && !hasSelectedText()
        && cursorPosition() > endOfText())
        setCursorPosition(endOfText());
}

void TextBox::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::MoveToEndOfLine) || event->matches(QKeySequence::MoveToEndOfBlock)) {
        deselect();
        setCursorPosition(endOfText());
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TextBox::userEdited()
{
    QString current = QLineEdit::text();
    // Typed and pasted text has passed the filter already; text written
    // from outside has not. Writing the clean text lands here again.
    if (const QValidator *filter = validator()) {
        int pos = cursorPosition();
        filter->validate(current, pos);
        if (current != QLineEdit::text()) {
            QLineEdit::setText(current);
            return;
        }
    }
    if (current == m_lastText)
        return;
    m_lastText = current;
    if (m_change)
        runEvent(m_change);
}

} // namespace rt

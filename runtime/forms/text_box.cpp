// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text_box.h"

#include "event.h"
#include "fixed_string.h"
#include "readable_style.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QValidator>

#include <optional>

namespace rt {

// A box holds one line: typed, pasted or dropped text has each line break
// and tab turned into a space and other control characters dropped before
// the program sees it; then the box's character rule, where it has one,
// has its say.
class SingleLineInput : public QValidator
{
public:
    using QValidator::QValidator;

    std::function<QString(const QString &)> characterRule;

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
        if (characterRule)
            clean = characterRule(clean);
        if (clean != input) {
            input = clean;
            pos = qBound(0, cleanPos, int(clean.size()));
        }
        return Acceptable;
    }
};

namespace {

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
    , m_filter(new SingleLineInput(this))
{
    setStyle(readableStyle());
    setValidator(m_filter);
    // textChanged rather than textEdited: an assistive tool writes the text
    // through the accessibility interface without an edit, and that change
    // must reach the program, filtered, like a typed one.
    connect(this, &QLineEdit::textChanged, this, &TextBox::userEdited);
}

void TextBox::onChange(std::function<void()> procedure)
{
    m_change = std::move(procedure);
}

void TextBox::setCharacterRule(std::function<QString(const QString &)> rule)
{
    m_filter->characterRule = std::move(rule);
}

void TextBox::setPadded(bool padded)
{
    m_padded = padded;
}

void TextBox::setText(const QString &text)
{
    if (text == m_lastText)
        return;
    // The program writes only what it read from the table; that goes in
    // unaltered, so the filter applies to the user's input alone.
    setValidator(nullptr);
    m_lastText = text;
    {
        std::optional<QuietWrite> quiet;
        if (!hasFocus())
            quiet.emplace(this);
        QLineEdit::setText(text);
        setValidator(m_filter);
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
    return int(m_padded ? rtrim(current).size() : current.size());
}

// In a padded box, typing behind the visible word must extend it, not land
// behind the padding, where the field's width would cut it off again; so a
// click into the padding and the End key stop behind the last character
// that is not a space.
void TextBox::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    if (m_padded && event->button() == Qt::LeftButton && !(event->modifiers() & Qt::ShiftModifier) && !hasSelectedText()
        && cursorPosition() > endOfText())
        setCursorPosition(endOfText());
}

void TextBox::keyPressEvent(QKeyEvent *event)
{
    if (m_padded && (event->matches(QKeySequence::MoveToEndOfLine) || event->matches(QKeySequence::MoveToEndOfBlock))) {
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
    if (validator()) {
        int pos = cursorPosition();
        m_filter->validate(current, pos);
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

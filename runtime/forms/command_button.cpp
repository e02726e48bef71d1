// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "command_button.h"

#include "event.h"

#include <QShortcutEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace rt {

CommandButton::CommandButton(QWidget *parent)
    : QPushButton(parent)
{
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_click)
            runEvent(m_click);
    });
}

void CommandButton::onClick(std::function<void()> procedure)
{
    m_click = std::move(procedure);
}

void CommandButton::setCaption(const QString &caption)
{
    if (caption != text() && !accessibleDescription().isEmpty())
        setAccessibleDescription(QString());
    setText(caption);
}

void CommandButton::setFocusNote(const QString &note)
{
    setAccessibleDescription(note);
}

void CommandButton::focusOutEvent(QFocusEvent *event)
{
    // The note belongs to the moment the focus came; met again later, the
    // button is read by its caption alone.
    if (!accessibleDescription().isEmpty())
        setAccessibleDescription(QString());
    QPushButton::focusOutEvent(event);
}

// The toolkit presses a button for its access key with a short animation and
// clicks only at its end; keys typed meanwhile would still go to the box with
// the focus and be taken with the entry. The access key clicks at once, so
// that every key after it goes to what the click opens.
bool CommandButton::event(QEvent *event)
{
    if (event->type() == QEvent::Shortcut && !static_cast<QShortcutEvent *>(event)->isAmbiguous()) {
        click();
        return true;
    }
    return QPushButton::event(event);
}

void CommandButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);

    const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    int flags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
    if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this))
        flags |= Qt::TextHideMnemonic;
    painter.drawItemText(area, flags, option.palette, isEnabled(), caption, QPalette::ButtonText);
}

} // namespace rt

// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "option_array.h"

#include "event.h"
#include "readable_style.h"

#include <QRadioButton>

namespace rt {

// Radio buttons sharing one parent exclude one another, and one procedure hears of each selection:
// the user's through runEvent(), the program's by a direct call in setValue().
OptionArray::OptionArray(QWidget *parent, int count)
    : QObject(parent)
{
    for (int i = 0; i < count; ++i) {
        auto *button = new QRadioButton(parent);
        button->setStyle(readableStyle());
        connect(button, &QRadioButton::toggled, this, [this, i](bool checked) { toggled(i, checked); });
        m_buttons.push_back(button);
    }
}

bool OptionArray::value(int index) const
{
    return button(index)->isChecked();
}

void OptionArray::setValue(int index)
{
    if (value(index))
        return;
    // setChecked() emits toggled() before it returns; the flag stops that signal from running
    // Click a second time.
    m_writing = true;
    button(index)->setChecked(true);
    m_writing = false;
    if (m_click)
        m_click(index);
}

void OptionArray::setCaption(int index, const QString &caption)
{
    button(index)->setText(caption);
}

void OptionArray::onClick(std::function<void(int)> procedure)
{
    m_click = std::move(procedure);
}

void OptionArray::toggled(int index, bool checked)
{
    // Going from option 0 to 2 toggles both buttons; only 2 arrives checked, so Click runs once.
    if (!checked || m_writing || !m_click)
        return;
    runEvent([this, index] { m_click(index); });
}

} // namespace rt

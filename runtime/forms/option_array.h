// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>

#include <functional>
#include <vector>

class QRadioButton;
class QWidget;

namespace rt {

// A control array of option buttons that form one group. Whenever an
// option becomes selected, by the user or by setValue(), Click runs with
// its index; from setValue() it runs nested, before setValue() returns.
// Selecting the option that is already selected runs nothing.
class OptionArray : public QObject
{
    Q_OBJECT

public:
    OptionArray(QWidget *parent, int count);

    QRadioButton *button(int index) const { return m_buttons.at(std::size_t(index)); }
    int count() const { return int(m_buttons.size()); }

    bool value(int index) const;
    // Writing True to the Value of option index.
    void setValue(int index);
    void setCaption(int index, const QString &caption);
    void onClick(std::function<void(int)> procedure);

private:
    void toggled(int index, bool checked);

    std::vector<QRadioButton *> m_buttons;
    std::function<void(int)> m_click;
    bool m_writing = false;
};

} // namespace rt

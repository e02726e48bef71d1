// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPushButton>

#include <functional>

namespace rt {

// A command button whose caption wraps onto further lines when it is wider
// than the button. "&" in the caption marks the access key.
class CommandButton : public QPushButton
{
    Q_OBJECT

public:
    explicit CommandButton(QWidget *parent);

    void setCaption(const QString &caption) { setText(caption); }
    void onClick(std::function<void()> procedure);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void()> m_click;
};

} // namespace rt

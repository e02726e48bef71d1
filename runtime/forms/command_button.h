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

    void setCaption(const QString &caption);
    void onClick(std::function<void()> procedure);

    // Tells assistive technology what the button will act on, for as long as
    // it keeps the focus from now on and its caption stays: a screen reader
    // reads the note with the button when the focus arrives. Nothing visible
    // changes.
    void setFocusNote(const QString &note);

protected:
    bool event(QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void()> m_click;
};

} // namespace rt

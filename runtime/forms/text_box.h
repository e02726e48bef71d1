// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLineEdit>

#include <functional>

namespace rt {

// A single-line text box. Its Change procedure runs after every change of
// the text: typed (after each keystroke), pasted, dropped, or written by the
// program through setText(), in which case it runs nested, before setText()
// returns. A write of the text already there runs nothing.
class TextBox : public QLineEdit
{
    Q_OBJECT

public:
    explicit TextBox(QWidget *parent);

    // Hides QLineEdit::setText so that every write by the program keeps the
    // rule above.
    void setText(const QString &text);
    void onChange(std::function<void()> procedure);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void userEdited();
    // The position behind the last character that is not a space.
    int endOfText() const;

    std::function<void()> m_change;
    QString m_lastText;
};

} // namespace rt

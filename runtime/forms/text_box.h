// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLineEdit>

#include <functional>

namespace rt {

class SingleLineInput;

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

    // What the user's input becomes before the program sees it, after line
    // breaks and control characters are gone (the program's own writes are
    // taken as they are). The rule must keep the text's length, one unit for
    // one, so that the caret stays where it was.
    void setCharacterRule(std::function<QString(const QString &)> rule);

    // The program writes the box's text padded with spaces to its field's
    // width: End and a click into the padding stop behind the last
    // character that is not a space.
    void setPadded(bool padded);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void userEdited();
    // The position behind the last character that is not a space.
    int endOfText() const;

    SingleLineInput *const m_filter;
    std::function<void()> m_change;
    QString m_lastText;
    bool m_padded = false;
};

} // namespace rt

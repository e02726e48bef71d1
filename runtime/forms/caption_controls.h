// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "readable_style.h"

#include <QGroupBox>
#include <QLabel>

namespace rt {

// Labels and frames only carry a caption; they never take the focus.
class Label : public QLabel
{
    Q_OBJECT

public:
    explicit Label(QWidget *parent)
        : QLabel(parent)
    {
        // A caption is shown as it stands, never read as markup.
        setTextFormat(Qt::PlainText);
    }
    void setCaption(const QString &caption) { setText(caption); }
};

class Frame : public QGroupBox
{
    Q_OBJECT

public:
    explicit Frame(QWidget *parent)
        : QGroupBox(parent)
    {
        setFocusPolicy(Qt::NoFocus);
        setStyle(readableStyle());
    }
    void setCaption(const QString &caption) { setTitle(caption); }
};

} // namespace rt

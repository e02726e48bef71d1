// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QMessageBox>

namespace rt {

// A message box that never grows beyond the screen's available area and
// always opens centred over its parent. A text too long for the screen is
// wrapped and cut for display with an ellipsis; its accessible text stays
// whole. A text that fits is shown as it is.
class MessageBox : public QMessageBox
{
    Q_OBJECT

public:
    explicit MessageBox(QWidget *parent);

    void setMessage(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Wraps and cuts the text so that the box fits into room, on a screen
    // with that available area.
    void cutToFit(const QRect &available, const QSize &room);

    QString m_message;
};

} // namespace rt

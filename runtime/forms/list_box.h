// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QListWidget>

#include <functional>

namespace rt {

// A list that keeps its entries sorted in German dictionary order (letter
// case and umlauts do not separate a word from its neighbours). Each entry
// holds one 32-bit number besides its text.
class ListBox : public QListWidget
{
    Q_OBJECT

public:
    explicit ListBox(QWidget *parent);

    // Inserts at the sorted place; newIndex() then gives that place.
    void addSorted(const QString &text);
    int newIndex() const { return m_newIndex; }

    qint32 itemData(int index) const;
    void setItemData(int index, qint32 number);

    // The selected position, -1 for none.
    int listIndex() const;
    void setListIndex(int index);

    void onDblClick(std::function<void()> procedure);

    // The program adds its entries padded with spaces to their field's
    // width; read aloud or on a braille line an entry goes without them.
    void setPadded(bool padded) { m_padded = padded; }
    bool isPadded() const { return m_padded; }

    // Selects the entry at index and loads it as a double-click on it does;
    // a disabled list loads nothing.
    void activateEntry(int index);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;

private:
    std::function<void()> m_dblClick;
    int m_newIndex = -1;
    bool m_padded = false;
};

} // namespace rt

// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "list_box.h"

#include "event.h"
#include "german_order.h"
#include "readable_style.h"
#include "runtime_error.h"

#include <QKeyEvent>

namespace rt {

ListBox::ListBox(QWidget *parent)
    : QListWidget(parent)
{
    setStyle(readableStyle());
    setSelectionMode(QAbstractItemView::SingleSelection);
    // At a fractional scale the viewport's rectangle rounds outward onto the
    // frame and its background covers a border line. The list itself paints
    // that background, below the frame, and the viewport only the entries.
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    viewport()->setAutoFillBackground(false);
    connect(this, &QListWidget::itemDoubleClicked, this, [this] {
        if (m_dblClick)
            runEvent(m_dblClick);
    });
}

void ListBox::activateEntry(int index)
{
    if (!isEnabled() || index < 0 || index >= count())
        return;
    setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    if (m_dblClick)
        runEvent(m_dblClick);
}

// Return and keypad Enter load the selected entry, as a double-click does,
// so that the list can be worked without a mouse. Neither key presses a
// button of the window.
void ListBox::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        const int selected = listIndex();
        if (selected >= 0)
            activateEntry(selected);
        return;
    }
    QListWidget::keyPressEvent(event);
}

// The toolkit's list tells assistive technology that a new current entry has
// the focus, whether or not the list has it; a program that selects an entry
// while a button has the focus would have the screen reader follow the list.
// Only a list with the focus tells.
void ListBox::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (hasFocus())
        QListWidget::currentChanged(current, previous);
    else
        QAbstractItemView::currentChanged(current, previous);
}

void ListBox::addSorted(const QString &text)
{
    int low = 0;
    int high = count();
    while (low < high) {
        const int mid = (low + high) / 2;
        if (germanCompare(item(mid)->text(), text) <= 0)
            low = mid + 1;
        else
            high = mid;
    }
    insertItem(low, text);
    m_newIndex = low;
}

qint32 ListBox::itemData(int index) const
{
    const QListWidgetItem *entry = item(index);
    if (!entry)
        raiseError(err::InvalidPropertyArrayIndex);
    return entry->data(Qt::UserRole).toInt();
}

void ListBox::setItemData(int index, qint32 number)
{
    QListWidgetItem *entry = item(index);
    if (!entry)
        raiseError(err::InvalidPropertyArrayIndex);
    entry->setData(Qt::UserRole, number);
}

int ListBox::listIndex() const
{
    const QList<QListWidgetItem *> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.first());
}

void ListBox::setListIndex(int index)
{
    if (index < -1 || index >= count())
        raiseError(err::InvalidPropertyValue);
    if (index == -1) {
        clearSelection();
        setCurrentRow(-1);
    } else {
        setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    }
}

// The user moves the selection but never takes it away: a click beside the
// entries, Ctrl+click or Ctrl+Space on the selected one leave it selected, so
// that a double-click always finds an entry to load.
QItemSelectionModel::SelectionFlags ListBox::selectionCommand(const QModelIndex &index, const QEvent *event) const
{
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    const QItemSelectionModel::SelectionFlags flags = QListWidget::selectionCommand(index, event);
    if (flags & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))
        return selectionModel()->isSelected(index) ? QItemSelectionModel::NoUpdate
                                                   : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    return flags;
}

void ListBox::onDblClick(std::function<void()> procedure)
{
    m_dblClick = std::move(procedure);
}

} // namespace rt

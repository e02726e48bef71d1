// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "list_box_accessible.h"

#include "fixed_string.h"
#include "list_box.h"

#include <QMetaObject>

#include <algorithm>

namespace rt {

ListBoxAccessible::ListBoxAccessible(ListBox *list)
    : QAccessibleWidget(list, QAccessible::List)
{
}

ListBoxAccessible::~ListBoxAccessible()
{
    for (const auto &entry : m_entries)
        QAccessible::deleteAccessibleInterface(entry.second);
}

ListBox *ListBoxAccessible::list() const
{
    return static_cast<ListBox *>(widget());
}

int ListBoxAccessible::childCount() const
{
    return list()->count();
}

QAccessibleInterface *ListBoxAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    // Entries of rows that are gone (the list was refilled) are dropped here.
    auto gone = std::stable_partition(m_entries.begin(), m_entries.end(),
                                      [](const auto &entry) { return entry.first->isValid(); });
    std::for_each(gone, m_entries.end(),
                  [](const auto &entry) { QAccessible::deleteAccessibleInterface(entry.second); });
    m_entries.erase(gone, m_entries.end());

    for (const auto &entry : m_entries) {
        if (entry.first->row() == index)
            return entry.first;
    }
    auto *entry = new ListEntryAccessible(list(), list()->model()->index(index, 0));
    m_entries.emplace_back(entry, QAccessible::registerAccessibleInterface(entry));
    return entry;
}

int ListBoxAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    for (const auto &entry : m_entries) {
        if (entry.first == child && entry.first->isValid())
            return entry.first->row();
    }
    return -1;
}

QAccessibleInterface *ListBoxAccessible::childAt(int x, int y) const
{
    const QPoint inside = list()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = list()->indexAt(inside);
    return index.isValid() ? child(index.row()) : nullptr;
}

QAccessibleInterface *ListBoxAccessible::focusChild() const
{
    const int current = list()->currentRow();
    return current >= 0 ? child(current) : nullptr;
}

ListEntryAccessible::ListEntryAccessible(ListBox *list, const QModelIndex &index)
    : m_list(list)
    , m_index(index)
{
}

bool ListEntryAccessible::isValid() const
{
    return m_index.isValid();
}

QWindow *ListEntryAccessible::window() const
{
    return m_list->window()->windowHandle();
}

QAccessibleInterface *ListEntryAccessible::parent() const
{
    return QAccessible::queryAccessibleInterface(m_list);
}

QString ListEntryAccessible::text(QAccessible::Text t) const
{
    if (t != QAccessible::Name || !isValid())
        return QString();
    // Read aloud or on a braille line, the padding would only be a run of
    // blanks.
    const QString name = m_index.data(Qt::DisplayRole).toString();
    return m_list->isPadded() ? rtrim(name) : name;
}

QRect ListEntryAccessible::rect() const
{
    if (!isValid())
        return QRect();
    const QRect area = m_list->visualRect(m_index);
    return area.translated(m_list->viewport()->mapToGlobal(QPoint(0, 0)));
}

QAccessible::State ListEntryAccessible::state() const
{
    QAccessible::State state;
    if (!isValid())
        return state;
    state.selectable = true;
    state.focusable = true;
    if (m_list->selectionModel()->isSelected(m_index))
        state.selected = true;
    // The current entry holds the keyboard focus only while the list has it;
    // otherwise a screen reader that looks for the focus after a box would
    // find the entry besides the control that really has it.
    if (m_list->currentIndex() == m_index && m_list->hasFocus())
        state.focused = true;
    if (!m_list->isEnabled())
        state.disabled = true;
    const QRect shown(m_list->viewport()->mapToGlobal(QPoint(0, 0)), m_list->viewport()->size());
    if (!shown.intersects(rect()))
        state.invisible = true;
    return state;
}

void *ListEntryAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
}

QStringList ListEntryAccessible::actionNames() const
{
    if (!isValid() || !m_list->isEnabled())
        return {};
    return {toggleAction(), pressAction()};
}

void ListEntryAccessible::doAction(const QString &actionName)
{
    if (!isValid() || !m_list->isEnabled())
        return;
    const int index = row();
    if (actionName == toggleAction()) {
        // Selecting only; as with the mouse, the selection is never taken away.
        m_list->setListIndex(index);
    } else if (actionName == pressAction()) {
        // Loading the entry may ask or move the focus; it runs once the
        // screen reader's request has been answered.
        QMetaObject::invokeMethod(
            m_list, [list = m_list, index] { list->activateEntry(index); }, Qt::QueuedConnection);
    }
}

} // namespace rt

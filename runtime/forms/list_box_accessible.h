// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAccessibleWidget>
#include <QPersistentModelIndex>

#include <utility>
#include <vector>

namespace rt {

class ListBox;
class ListEntryAccessible;

// The list as screen readers see it: one child per entry, each named by its
// text (without the padding, where the list's entries are padded), and each offering to load the entry
// besides selecting it.
class ListBoxAccessible : public QAccessibleWidget
{
public:
    explicit ListBoxAccessible(ListBox *list);
    ~ListBoxAccessible() override;

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

private:
    ListBox *list() const;

    // Entries are handed out once per row and kept while their row lives, so
    // that a screen reader meets the same object again.
    mutable std::vector<std::pair<ListEntryAccessible *, QAccessible::Id>> m_entries;
};

class ListEntryAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    ListEntryAccessible(ListBox *list, const QModelIndex &index);

    int row() const { return m_index.row(); }

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    ListBox *m_list;
    QPersistentModelIndex m_index;
};

} // namespace rt

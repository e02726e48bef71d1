// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "accessibility.h"

#include "form.h"
#include "list_box.h"
#include "list_box_accessible.h"

#include <QAccessibleWidget>
#include <QGroupBox>
#include <QMetaObject>
#include <QRadioButton>

namespace rt {

namespace {

// "&" marks the access key and is not shown; "&&" shows one "&".
QString withoutAccessKeyMark(const QString &caption)
{
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        shown.append(caption.at(i));
    }
    return shown;
}

// The options are children of the window, not of their frame; they belong
// to the frame whose rectangle holds them.
QGroupBox *frameAround(QWidget *control)
{
    QWidget *const window = control->parentWidget();
    if (!window)
        return nullptr;
    const auto frames = window->findChildren<QGroupBox *>(QString(), Qt::FindDirectChildrenOnly);
    for (QGroupBox *frame : frames) {
        if (frame->geometry().contains(control->geometry()))
            return frame;
    }
    return nullptr;
}

class OptionAccessible : public QAccessibleWidget
{
public:
    explicit OptionAccessible(QRadioButton *option)
        : QAccessibleWidget(option, QAccessible::RadioButton)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && option()->accessibleName().isEmpty())
            return withoutAccessKeyMark(option()->text());
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = option()->isChecked();
        state.pressed = option()->isDown();
        return state;
    }

    // A screen reader names the group by the option's label when the focus
    // comes into it.
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        auto found = QAccessibleWidget::relations(match);
        QGroupBox *const frame = (match & QAccessible::Label) ? frameAround(option()) : nullptr;
        if (frame && !frame->title().isEmpty())
            found.append({QAccessible::queryAccessibleInterface(frame), QAccessible::Label});
        return found;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (option()->isEnabled())
            names << toggleAction();
        return names << QAccessibleWidget::actionNames();
    }

    void doAction(const QString &actionName) override
    {
        if (actionName != toggleAction()) {
            QAccessibleWidget::doAction(actionName);
            return;
        }
        // Selecting an option runs its Click, which may ask first; that
        // happens once the screen reader's request has been answered.
        if (option()->isEnabled())
            QMetaObject::invokeMethod(option(), &QAbstractButton::click, Qt::QueuedConnection);
    }

private:
    QRadioButton *option() const { return static_cast<QRadioButton *>(widget()); }
};

QAccessibleInterface *interfaceFor(const QString &className, QObject *object)
{
    if (className == QLatin1String(Form::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<Form *>(object), QAccessible::Window);
    if (className == QLatin1String(ListBox::staticMetaObject.className()))
        return new ListBoxAccessible(static_cast<ListBox *>(object));
    if (className == QLatin1String(QRadioButton::staticMetaObject.className())) {
        auto *option = static_cast<QRadioButton *>(object);
        if (qobject_cast<Form *>(option->parentWidget()))
            return new OptionAccessible(option);
    }
    return nullptr;
}

} // namespace

void installAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(interfaceFor);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace rt

// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "form.h"

#include "accessibility.h"
#include "event.h"
#include "style_images.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QMetaObject>

#include <algorithm>
#include <vector>

namespace rt {

namespace {
std::vector<Form *> &forms()
{
    static std::vector<Form *> all;
    return all;
}

// A screen reader may ask for the controls while they are being built.
QWidget *withAccessibility(QWidget *parent)
{
    installAccessibility();
    return parent;
}

} // namespace

Form::Form(QWidget *parent)
    : QWidget(withAccessibility(parent))
{
    // The default window font, in force now, becomes the window's own: a
    // desktop theme may set an application font, or one for lists, later,
    // and a control without a font of its own must keep the window's.
    QFont own = QApplication::font();
    own.setResolveMask(QFont::AllPropertiesResolved);
    setFont(own);
    forms().push_back(this);
    // Before the first paint, which would otherwise read them itself.
    preloadStyleImages();
}

Form::~Form()
{
    auto &all = forms();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void Form::load()
{
    runEvent([this] { Form_Initialize(); });
    if (m_unloaded)
        return;
    show();
    activateWindow();
    // The desktop may never activate the window (a bare X server, a
    // compositor without focus), or activate it again after every dialog;
    // the program expects exactly one activation right after the first show.
    QMetaObject::invokeMethod(this, &Form::activateOnce, Qt::QueuedConnection);
}

void Form::activateOnce()
{
    if (m_activated || m_unloaded)
        return;
    m_activated = true;
    runEvent([this] { Form_Activate(); });
}

void Form::setCaption(const QString &caption)
{
    setWindowTitle(caption);
}

void Form::unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    close();
}

void Form::unloadAll()
{
    const auto all = forms();
    for (Form *form : all)
        form->unload();
}

void Form::closeEvent(QCloseEvent *event)
{
    // A close that the program's own unload started is let through; one from
    // the frame asks the program first. Qt ignores a second close() while a
    // close is under way, so the answer is given through this event.
    if (!m_unloaded)
        runEvent([this] { Form_QueryUnload(); });
    event->setAccepted(m_unloaded);
}

} // namespace rt

// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "form.h"

#include "accessibility.h"
#include "event.h"
#include "readable_style.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QMetaObject>
#include <QScreen>
#include <QtMath>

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

// What the desktop's frame around a window may take, in the screen's own
// pixels: a title bar and the borders.
const QSize FrameAllowance(16, 48);

QFont scaled(QFont font, qreal factor)
{
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else
        font.setPixelSize(std::max(1, qRound(font.pixelSize() * factor)));
    return font;
}

QRect scaled(const QRect &rect, qreal factor)
{
    // By the edges, so that controls that meet still meet.
    const int left = qRound(rect.left() * factor), top = qRound(rect.top() * factor);
    return QRect(left, top, qRound((rect.right() + 1) * factor) - left, qRound((rect.bottom() + 1) * factor) - top);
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
    setPalette(readablePalette(QApplication::palette(this)));
    forms().push_back(this);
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
    fitToScreen();
    show();
    activateWindow();
    // The desktop may never activate the window (a bare X server, a
    // compositor without focus), or activate it again after every dialog;
    // the program expects exactly one activation right after the first show.
    QMetaObject::invokeMethod(this, &Form::activateOnce, Qt::QueuedConnection);
}

// A window of fixed size that does not fit the screen's free area with its
// frame, at the text size the desktop asks for, is shown smaller as a whole:
// every control, its place and its font by one factor, so that the layout
// keeps its proportions. A window that fits stays exactly as laid out.
void Form::fitToScreen()
{
    const QScreen *screen = this->screen();
    if (!screen || minimumSize() != maximumSize())
        return;
    const qreal ratio = screen->devicePixelRatio();
    const QSize room = screen->availableGeometry().size()
                       - QSize(qCeil(FrameAllowance.width() / ratio), qCeil(FrameAllowance.height() / ratio));
    const QSize laidOut = size();
    const qreal factor = std::min(qreal(room.width()) / laidOut.width(), qreal(room.height()) / laidOut.height());
    if (factor >= 1 || factor <= 0)
        return;
    setFont(scaled(font(), factor));
    for (QWidget *control : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (control->isWindow())
            continue;
        if (control->testAttribute(Qt::WA_SetFont) && (control->font().resolveMask() & QFont::SizeResolved))
            control->setFont(scaled(control->font(), factor));
        control->setGeometry(scaled(control->geometry(), factor));
    }
    setFixedSize(scaled(QRect(QPoint(0, 0), laidOut), factor).size());
}

bool Form::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // A desktop that changes its colours while the program runs.
    if (event->type() == QEvent::ApplicationPaletteChange)
        setPalette(readablePalette(QApplication::palette(this)));
    return handled;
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

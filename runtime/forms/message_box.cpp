// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "message_box.h"

#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QShowEvent>
#include <QTextLayout>
#include <QWindow>

#include <algorithm>

namespace rt {

namespace {

// The widest a cut message is laid out: the box shows a line up to this
// width (or half the screen) as it is, and wraps a wider one itself.
constexpr int WrapLimit = 500;

// The text broken into lines no wider than width, as the label shows them.
QStringList wrappedLines(const QString &text, const QFont &font, int width)
{
    QStringList lines;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString &paragraph : paragraphs) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        bool empty = true;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines << paragraph.mid(line.textStart(), line.textLength());
            empty = false;
        }
        layout.endLayout();
        if (empty)
            lines << QString();
    }
    return lines;
}

} // namespace

MessageBox::MessageBox(QWidget *parent)
    : QMessageBox(parent)
{
}

void MessageBox::setMessage(const QString &text)
{
    m_message = text;
    setText(text);
}

void MessageBox::showEvent(QShowEvent *event)
{
    // The box takes its size here, and centres itself over the parent.
    QMessageBox::showEvent(event);
    if (event->spontaneous())
        return;
    const QWidget *const parent = parentWidget();
    const QScreen *const where = parent ? parent->screen() : screen();
    if (!where)
        return;
    // Until a window manager has framed the box, its own window knows no
    // frame; the parent's frame stands in for it. Where the platform gives
    // the box its frame at once, that frame counts as well.
    QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    if (parent && parent->windowHandle()) {
        const QMargins parentFrame = parent->windowHandle()->frameMargins();
        frame = QMargins(std::max(frame.left(), parentFrame.left()), std::max(frame.top(), parentFrame.top()),
                         std::max(frame.right(), parentFrame.right()), std::max(frame.bottom(), parentFrame.bottom()));
    }
    const QRect available = where->availableGeometry();
    const QSize room(available.width() - frame.left() - frame.right(),
                     available.height() - frame.top() - frame.bottom());
    if (width() <= room.width() && height() <= room.height())
        return;

    cutToFit(available, room);
    adjustPosition(parentWidget());
    // Centred over a window near the screen's edge, the box would still
    // reach past it. Before it is mapped the box is placed by its client
    // area, which goes where the whole box with its frame can be seen.
    QPoint at = pos();
    at.setX(std::clamp(at.x(), available.left() + frame.left(),
                       std::max(available.left() + frame.left(), available.right() + 1 - frame.right() - width())));
    at.setY(std::clamp(at.y(), available.top() + frame.top(),
                       std::max(available.top() + frame.top(), available.bottom() + 1 - frame.bottom() - height())));
    move(at);
    setAttribute(Qt::WA_Moved, false);
}

void MessageBox::cutToFit(const QRect &available, const QSize &room)
{
    const int maxWidth = room.width();
    const int maxHeight = room.height();
    auto *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    if (!label || !layout())
        return;
    // The room beside the text, from the box as it was just laid out.
    layout()->activate();
    const QFontMetrics metrics = label->fontMetrics();
    const int beside = width() - label->contentsRect().width() + metrics.averageCharWidth() * 2;
    int lineWidth = std::max(1, std::min({WrapLimit, available.width() / 2, maxWidth}) - beside);
    const int lineHeight = std::max(1, metrics.lineSpacing());
    qsizetype shown = std::max(1, maxHeight / lineHeight);

    // Each pass shows as many lines as the last one left room for; should
    // the box wrap the lines once more, they are made shorter as well. Every
    // pass measures the box it has just laid out, a wrapped one too, so the
    // last text set is one that fits.
    for (int pass = 0; pass < 8; ++pass) {
        const QStringList lines = wrappedLines(m_message, label->font(), lineWidth);
        shown = std::min(shown, lines.size());
        QStringList kept = lines.mid(0, shown);
        if (shown < lines.size())
            kept.last() =
                metrics.elidedText(kept.last() + lines.at(shown) + QStringLiteral("…"), Qt::ElideRight, lineWidth);
        setText(kept.join(QLatin1Char('\n')));
        // setText() gives the box its new fixed size; the layout settles it.
        layout()->activate();
        const int excess = height() - maxHeight;
        if (excess <= 0)
            break;
        const bool wraps = label->wordWrap();
        if (shown == 1 && !wraps)
            break;
        if (wraps)
            lineWidth = std::max(1, lineWidth * 9 / 10);
        shown = std::max<qsizetype>(1, shown - (excess + lineHeight - 1) / lineHeight);
    }
    label->setAccessibleName(m_message);
}

} // namespace rt

// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "readable_style.h"

#include <QApplication>
#include <QColor>
#include <QGroupBox>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

namespace rt {

namespace {

// WCAG 2.1, 1.4.3 and 1.4.11.
constexpr double TextContrast = 4.5;
constexpr double FrameContrast = 3.0;
// No pixel of a smoothed thin circle is wholly covered, so the circles of
// the options are drawn wider and in a colour with the contrast of a text:
// their pixels then keep 3:1.
constexpr double CircleContrast = TextContrast;
constexpr qreal CirclePen = 1.5;

// The palette is worked out before the first paint and the frames at every
// paint, trying many colours: the channels' linear values come from a table.
double luminance(const QColor &colour)
{
    static const std::array<double, 256> linear = [] {
        std::array<double, 256> table{};
        for (std::size_t i = 0; i < table.size(); ++i) {
            const double c = double(i) / 255;
            table[i] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return table;
    }();
    const QRgb rgb = colour.rgb();
    return 0.2126 * linear[qRed(rgb)] + 0.7152 * linear[qGreen(rgb)] + 0.0722 * linear[qBlue(rgb)];
}

double weakestContrast(const QColor &colour, std::initializer_list<QColor> grounds)
{
    double weakest = 21;
    for (const QColor &ground : grounds)
        weakest = std::min(weakest, contrastRatio(colour, ground));
    return weakest;
}

// Black or white, whichever stands out more from all the grounds.
QColor extremeFrom(std::initializer_list<QColor> grounds)
{
    const QColor black(Qt::black), white(Qt::white);
    return weakestContrast(black, grounds) >= weakestContrast(white, grounds) ? black : white;
}

QColor mixed(const QColor &from, const QColor &to, int step, int steps)
{
    auto channel = [&](int a, int b) { return a + ((b - a) * step + steps / 2) / steps; };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()));
}

// The colour nearest to from, on the way to toward and on from there to
// black or white, that has the ratio against every ground; a colour that
// has it already stays as it is.
QColor movedUntil(const QColor &from, const QColor &toward, std::initializer_list<QColor> grounds, double ratio)
{
    const int steps = 64;
    const QColor extreme = extremeFrom(grounds);
    for (const auto &[start, end] : {std::pair{from, toward}, std::pair{toward, extreme}}) {
        for (int step = 0; step <= steps; ++step) {
            const QColor candidate = mixed(start, end, step, steps);
            if (weakestContrast(candidate, grounds) >= ratio)
                return candidate;
        }
    }
    return extreme;
}

// Frames and circles take the default style's own colour for them (the
// window's colour darkened; for focus, the desktop's selection colour
// darkened, before the window deepened it for its texts), only as much
// nearer to the window's text as they need to stand out from the window
// and from the box inside them.
QColor frameColour(const QStyleOption *option, const QWidget *widget, bool focused, double ratio = FrameContrast)
{
    const QPalette &palette = option->palette;
    const QColor window = palette.window().color();
    QColor own = window.darker(140);
    if (focused) {
        const QPalette &desktop = widget ? QApplication::palette(widget) : palette;
        own = desktop.color(palette.currentColorGroup(), QPalette::Highlight).darker(125);
        if (own.value() > 160)
            own.setHsl(own.hslHue(), own.hslSaturation(), 160);
    }
    return movedUntil(own, palette.windowText().color(), {window, palette.base().color()}, ratio);
}

class ReadableStyle : public QProxyStyle
{
public:
    ReadableStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    {
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override;

private:
    // Where the default style begins the frame of a group box, below its
    // title: it is given the whole box.
    int groupBoxTitleHeight(const QStyleOption *option, const QWidget *widget) const
    {
        const auto *box = qobject_cast<const QGroupBox *>(widget);
        const bool titled = !box || box->isCheckable() || !box->title().isEmpty();
        const int margin = 3;
        return titled ? std::max(pixelMetric(PM_ExclusiveIndicatorHeight, option, widget), option->fontMetrics.height())
                            + margin
                      : margin;
    }
};

// Drawn over the default style's own lines, on the same pixels. A focused
// box and a circle reached by keys start from the style's colour for focus.
void ReadableStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                  const QWidget *widget) const
{
    // The default style draws the frame around the options from an image
    // of fixed colours, dark grey on any window.
    if (element != PE_FrameGroupBox)
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    const QRect r = option->rect.adjusted(0, 0, -1, -1);
    const bool focused = option->state & State_HasFocus;
    painter->save();
    painter->setBrush(Qt::NoBrush);
    switch (element) {
    case PE_Frame:
        painter->setPen(frameColour(option, widget, false));
        painter->drawRect(r);
        break;
    case PE_FrameGroupBox:
    case PE_FrameLineEdit:
        painter->setPen(frameColour(option, widget, element == PE_FrameLineEdit && focused));
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->translate(0.5, 0.5);
        painter->drawRoundedRect(
            element == PE_FrameGroupBox ? r.adjusted(0, groupBoxTitleHeight(option, widget), 0, 0) : r, 2, 2);
        break;
    case PE_IndicatorRadioButton: {
        // The default style's circle, in its place.
        const QRect &box = option->rect;
        const qreal radius = (box.width() + (box.width() + 1) % 2) / 2.0 - 1;
        painter->setPen(
            QPen(frameColour(option, widget, focused && (option->state & State_KeyboardFocusChange), CircleContrast),
                 CirclePen));
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->drawEllipse(QPointF(box.center() + QPoint(1, 1)), radius, radius);
        break;
    }
    default:
        break;
    }
    painter->restore();
}

} // namespace

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette readablePalette(const QPalette &desktop)
{
    // Only the colours that change are set, so that everything else still
    // follows the desktop.
    QPalette readable;
    auto keep = [&](QPalette::ColorGroup group, QPalette::ColorRole role, const QColor &colour) {
        if (colour != desktop.color(group, role))
            readable.setColor(group, role, colour);
    };
    const QPalette::ColorRole pairs[][2] = {{QPalette::Text, QPalette::Base},
                                            {QPalette::WindowText, QPalette::Window},
                                            {QPalette::ButtonText, QPalette::Button}};
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (const auto &[text, ground] : pairs) {
            const QColor background = desktop.color(group, ground);
            const QColor toward =
                group == QPalette::Disabled ? desktop.color(QPalette::Active, text) : extremeFrom({background});
            keep(group, text, movedUntil(desktop.color(group, text), toward, {background}, TextContrast));
        }
        if (group == QPalette::Disabled)
            continue;
        const QColor selected = desktop.color(group, QPalette::HighlightedText);
        const QColor highlight = desktop.color(group, QPalette::Highlight);
        keep(group, QPalette::Highlight, movedUntil(highlight, extremeFrom({selected}), {selected}, TextContrast));
    }
    return readable;
}

QStyle *readableStyle()
{
    static QPointer<QStyle> style;
    if (!style && QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0) {
        style = new ReadableStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace rt

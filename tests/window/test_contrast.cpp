// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "window_fixture.h"

#include "caption_controls.h"
#include "command_button.h"
#include "list_box.h"
#include "option_array.h"
#include "text_box.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QPalette>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QtMath>

#include <algorithm>

namespace {

// WCAG 2.1: relative luminance and contrast ratio of two colours.
double channel(int value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(QRgb colour)
{
    return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) + 0.0722 * channel(qBlue(colour));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The window as it is on the screen, and what its pixels say.
class Picture
{
public:
    explicit Picture(QWidget &window)
        : m_image(window.grab().toImage().convertToFormat(QImage::Format_RGB32))
        , m_window(&window)
    {
    }

    QRect in(const QWidget *control, const QRect &rect) const
    {
        return QRect(control->mapTo(m_window, rect.topLeft()), rect.size()) & m_image.rect();
    }
    QRect in(const QWidget *control) const { return in(control, control->rect()); }

    QRgb pixel(int x, int y) const
    {
        return m_image.pixel(std::clamp(x, 0, m_image.width() - 1), std::clamp(y, 0, m_image.height() - 1));
    }

    // The colour most pixels of the area have: the background of a text.
    QRgb background(const QRect &area) const
    {
        QHash<QRgb, int> counts;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                ++counts[m_image.pixel(x, y)];
        QRgb most = 0;
        int highest = -1;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > highest)
                highest = it.value(), most = it.key();
        return most;
    }

    // A text's contrast: its strongest pixel against the area's background;
    // the stems of the glyphs carry the text's own colour. 0 for no text.
    double textContrast(const QRect &area) const
    {
        const QRgb ground = background(area);
        double best = 1;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                best = std::max(best, contrast(m_image.pixel(x, y), ground));
        return best;
    }

    // A frame's contrast against the colour beside it: along each of the
    // given edges, at every point, the strongest pixel across the band where
    // a style draws the border; the weakest point of the weakest edge counts,
    // so that a border that vanishes anywhere fails.
    double frameContrast(const QRect &r, QRgb beside, bool withTop, int skipTop = 0) const
    {
        const int inset = 6;
        auto across = [&](int x0, int x1, int y, bool vertical) {
            double best = 1;
            for (int d = x0; d <= x1; ++d)
                best = std::max(best, contrast(vertical ? pixel(d, y) : pixel(y, d), beside));
            return best;
        };
        double weakest = 1e9;
        for (int x = r.left() + inset; x <= r.right() - inset; ++x) {
            weakest = std::min(weakest, across(r.bottom() - 3, r.bottom() + 1, x, false));
            if (withTop)
                weakest = std::min(weakest, across(r.top() - 1, r.top() + 3, x, false));
        }
        for (int y = r.top() + skipTop + inset; y <= r.bottom() - inset; ++y) {
            weakest = std::min(weakest, across(r.left() - 1, r.left() + 3, y, true));
            weakest = std::min(weakest, across(r.right() - 3, r.right() + 1, y, true));
        }
        return weakest;
    }

    // The dot of the selected option against the circle's inside.
    double dotContrast(const QRect &indicator) const
    {
        const QPoint centre = QRectF(indicator).center().toPoint();
        return contrast(pixel(centre.x(), centre.y()),
                        pixel(centre.x() + qRound(indicator.width() * 0.35), centre.y()));
    }

    // An option's circle: at every angle the strongest pixel across its rim.
    double circleContrast(const QRect &indicator, QRgb beside) const
    {
        const QPointF centre = QRectF(indicator).center();
        const double radius = indicator.width() / 2.0;
        double weakest = 1e9;
        for (int degrees = 0; degrees < 360; degrees += 10) {
            const double a = qDegreesToRadians(double(degrees));
            double best = 1;
            for (double r = radius - 2.5; r <= radius + 0.5; r += 0.5)
                best = std::max(
                    best, contrast(pixel(qFloor(centre.x() + r * std::cos(a)), qFloor(centre.y() + r * std::sin(a))),
                                   beside));
            weakest = std::min(weakest, best);
        }
        return weakest;
    }

private:
    QImage m_image;
    QWidget *m_window;
};

QPalette scheme(QColor window, QColor text, QColor base, QColor button, QColor highlight, QColor highlightedText,
                QColor disabledText)
{
    QPalette p(text, button, button.lighter(150), button.darker(200), button.darker(150), text, text, base, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, highlightedText);
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    // As the desktops do, a disabled box shows the window's colour.
    p.setColor(QPalette::Disabled, QPalette::Base, window);
    return p;
}

// The palettes a desktop hands the program: its style's own, a dark one in
// the colours of KDE's Breeze Dark (its disabled text a dim grey, 2.3:1
// against the window, as KDE's colour effects make it), and the two
// high-contrast schemes, whose disabled text the scheme leaves at the
// background's colour.
QPalette desktopPalette(const QByteArray &name)
{
    if (name == "dark")
        return scheme(QColor(42, 46, 50), QColor(252, 252, 252), QColor(27, 30, 32), QColor(49, 54, 59),
                      QColor(61, 174, 233), QColor(252, 252, 252), QColor(98, 101, 104));
    if (name == "black")
        return scheme(Qt::black, Qt::white, Qt::black, Qt::black, Qt::white, Qt::black, Qt::black);
    if (name == "white")
        return scheme(Qt::white, Qt::black, Qt::white, Qt::white, Qt::black, Qt::white, Qt::white);
    return QApplication::style()->standardPalette();
}

} // namespace

class TestContrast : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QApplication::setPalette(QApplication::style()->standardPalette()); }
    void everyTextAndFrame_data();
    void everyTextAndFrame();
};

void TestContrast::everyTextAndFrame_data()
{
    QTest::addColumn<QByteArray>("palette");
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<bool>("whileRunning");
    for (const char *palette : {"default", "dark", "black", "white"})
        for (const char *mode : {"erfassen", "aendern", "aendern_loaded", "loeschen_loaded"})
            QTest::addRow("%s %s", palette, mode) << QByteArray(palette) << QByteArray(mode) << false;
    // The desktop switches its colours while the window is open.
    for (const char *palette : {"dark", "black", "white"})
        QTest::addRow("%s erfassen, switched to while running", palette)
            << QByteArray(palette) << QByteArray("erfassen") << true;
}

// Every text of the window at least 4.5:1 against its background, every
// frame and option circle at least 3:1 against the window around it
// (WCAG 2.1, 1.4.3 and 1.4.11), in each mode, measured from the pixels.
void TestContrast::everyTextAndFrame()
{
    QFETCH(QByteArray, palette);
    QFETCH(QByteArray, mode);
    QFETCH(bool, whileRunning);
    if (!whileRunning)
        QApplication::setPalette(desktopPalette(palette));
    WindowFixture f;
    f.start(threeRecordsFile());
    frmTermika &w = f.w();
    if (whileRunning) {
        QApplication::setPalette(desktopPalette(palette));
        // The toolkit hands the change to the windows from its event loop.
        const QPalette wanted = desktopPalette(palette);
        QTRY_COMPARE(w.palette().color(QPalette::Window), wanted.color(QPalette::Window));
        QTRY_COMPARE(w.lstBegriffe->palette().color(QPalette::Disabled, QPalette::Base),
                     wanted.color(QPalette::Disabled, QPalette::Base));
    }
    if (mode == "erfassen") {
        f.type(w.txtBegriff, QStringLiteral("Größe"));
        f.type(w.txtErklaerung, QStringLiteral("Maß für Länge"));
    } else {
        f.clickOption(mode.startsWith("aendern") ? 1 : 2);
        if (mode.endsWith("loaded"))
            f.doubleClickEntry(1);
    }
    QCOMPARE(w.lstBegriffe->isEnabled(), mode != "erfassen");

    const Picture picture(w);
    const QRgb window = picture.background(picture.in(&w));
    struct Measured
    {
        QString what;
        double ratio;
        double needed;
    };
    QList<Measured> measured;
    auto text = [&](const QString &what, const QRect &area) {
        measured.append({what, picture.textContrast(area), 4.5});
    };
    const int margin = 4;
    for (rt::Label *label : {w.lblBegriff, w.lblErklaerung, w.lblBegriffe})
        text(label->text(), picture.in(label));
    for (rt::TextBox *box : {w.txtBegriff, w.txtErklaerung}) {
        if (!box->text().isEmpty())
            text(box->accessibleName() + QStringLiteral(" text"),
                 picture.in(box).adjusted(margin, margin, -margin, -margin));
        measured.append({box->accessibleName() + QStringLiteral(" frame"),
                         picture.frameContrast(picture.in(box), window, true), 3});
    }
    for (rt::CommandButton *button : {w.cmdAbbrechen, w.cmdEnde})
        text(button->text().remove(QLatin1Char('&')), picture.in(button).adjusted(margin, margin, -margin, -margin));
    rt::ListBox *list = w.lstBegriffe;
    for (int row = 0; row < list->count(); ++row)
        text(QStringLiteral("list: ") + list->item(row)->text(),
             picture.in(list->viewport(), list->visualItemRect(list->item(row))));
    measured.append({QStringLiteral("list frame"), picture.frameContrast(picture.in(list), window, true), 3});
    rt::Frame *frame = w.fraAuswahl;
    const int titleHeight = frame->fontMetrics().height() + 2;
    text(frame->title(), picture.in(frame, QRect(0, 0, frame->width(), titleHeight)));
    measured.append(
        {QStringLiteral("frame Wählen Sie"), picture.frameContrast(picture.in(frame), window, false, titleHeight), 3});
    for (int i = 0; i < w.optAuswahl->count(); ++i) {
        QRadioButton *option = w.optAuswahl->button(i);
        QStyleOptionButton look;
        look.initFrom(option);
        look.text = option->text();
        const QRect circle = option->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &look, option);
        const QRect caption = option->style()->subElementRect(QStyle::SE_RadioButtonContents, &look, option);
        text(QStringLiteral("option ") + option->text(), picture.in(option, caption));
        measured.append({QStringLiteral("circle ") + option->text(),
                         picture.circleContrast(picture.in(option, circle), window), 3});
        if (option->isChecked())
            measured.append(
                {QStringLiteral("dot ") + option->text(), picture.dotContrast(picture.in(option, circle)), 3});
    }

    QStringList weak;
    for (const Measured &m : measured) {
        qInfo("contrast | %s | %s | %s | %.2f", palette.constData(), mode.constData(), qPrintable(m.what), m.ratio);
        if (m.ratio < m.needed)
            weak << QStringLiteral("%1 %2:1").arg(m.what).arg(m.ratio, 0, 'f', 2);
    }
    QVERIFY2(weak.isEmpty(), qPrintable(QStringLiteral("below 4.5:1 (texts) or 3:1 (frames): ") + weak.join(", ")));
}

QTEST_MAIN(TestContrast)
#include "test_contrast.moc"

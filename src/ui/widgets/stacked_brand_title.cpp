/*
 * Paints a logo and a two-coloured word as one unit that shrinks to fit the widget. sizeHint
 * measures the natural size, scale compares the widget with it, and paintEvent applies that factor
 * and then draws in natural coordinates. Measuring and painting share lineFont, so a font change
 * keeps them in step.
 */
#include "ui/widgets/stacked_brand_title.h"

#include "ui/theme/app_theme.h"
#include "ui/widgets/cor_logo.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
constexpr double letterSpacing = -0.2;
} // namespace

StackedBrandTitle::StackedBrandTitle(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("stackedBrandTitle"));
    // The word is painted, not held by a label, so assistive tools need it as a name.
    setAccessibleName(firstLine() + secondLine());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QString StackedBrandTitle::firstLine() {
    return QStringLiteral("Cor");
}

QString StackedBrandTitle::secondLine() {
    return QStringLiteral("vell");
}

QFont StackedBrandTitle::lineFont() const {
    QFont f = AppTheme::fontWithPixelSize(font(), textPixelSize);
    f.setWeight(QFont::Black);
    f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

double StackedBrandTitle::textWidth() const {
    const QFontMetricsF metrics(lineFont());
    return metrics.horizontalAdvance(firstLine() + secondLine());
}

QSize StackedBrandTitle::sizeHint() const {
    const double w = logoSize + logoGap + textWidth();
    const double h = std::max<double>(logoSize, QFontMetricsF(lineFont()).height());
    // Rounded up, so that a fraction of a pixel is not cut off: 81.2 becomes 82.
    return {int(std::ceil(w)), int(std::ceil(h))};
}

QSize StackedBrandTitle::minimumSizeHint() const {
    // Lets a layout squeeze the title below its natural size; scale then does the fitting.
    return {0, 0};
}

double StackedBrandTitle::scale() const {
    const QSize natural = sizeHint();
    if (natural.isEmpty()) {
        return 1;
    }
    // The tighter direction wins: a natural 80 x 24 in a widget of 60 x 48 gives min(1, 0.75, 2) =
    // 0.75.
    return std::min({1.0, double(width()) / natural.width(), double(height()) / natural.height()});
}

void StackedBrandTitle::paintEvent(QPaintEvent*) {
    const double s = scale();
    if (s <= 0) {
        return;
    }
    const QSize natural = sizeHint();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Left aligned, centred vertically.
    painter.translate(0, (height() - natural.height() * s) / 2);
    // Comes after the translation, whose offset is in widget pixels; everything drawn from here on
    // is in natural units.
    painter.scale(s, s);

    CorLogoIcon::paintLogo(painter, QPointF(0, (natural.height() - logoSize) / 2.0), logoSize);

    const QFont f = lineFont();
    painter.setFont(f);
    const QFontMetricsF metrics(f);
    const double x = logoSize + logoGap;
    // One line, centred on the logo; the second part follows the first where the whole word
    // would place it.
    const double baseline =
        (natural.height() - (metrics.ascent() + metrics.descent())) / 2 + metrics.ascent();
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QPointF(x, baseline), firstLine());
    painter.setPen(palette().color(QPalette::Highlight));
    painter.drawText(QPointF(x + metrics.horizontalAdvance(firstLine()), baseline), secondLine());
}

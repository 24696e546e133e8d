/*
 * Paints a clickable tile by hand, from the tinted ground up to the focus mark, with an ink ripple
 * under the pointer. The mouse handlers set the pressed flag and start or stop two animations;
 * these merely ask for repaints, and paintEvent reads their current values. A left press released
 * on the card emits clicked, the signal the keyboard raises too, and clicked is passed on as
 * tapped. The colours are worked out at paint time from the condition and the current theme.
 */
#include "ui/widgets/condition_card.h"

#include "core/data/l10n/i18n.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/plain_text.h"
#include "ui/kit/text_lines.h"
#include "ui/theme/app_theme.h"

#include <QEasingCurve>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr double radius = AppTheme::cardRadius;
constexpr double borderWidth = 1.0;
constexpr int paddingH = 12;
constexpr int paddingV = 10;
constexpr int glyphSize = 20;
constexpr int iconGap = 8;
constexpr int nameSize = 12;
constexpr int rippleGrowMs = 300;
constexpr int rippleFadeMs = 250;

QFont nameFont() {
    QFont font = AppTheme::baseFont();
    font.setPixelSize(nameSize);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

struct ConditionCard::Private {
    ClinicalCondition condition;
    QString name;
    // True from a left press until release, dragging off or disabling. It decides both whether a
    // release counts as a tap and whether the ripple is held at full strength.
    bool pressed = false;
    // Ink ripple: grows from the press point, fades after the release.
    QPointF rippleCentre;
    QVariantAnimation* rippleGrow = nullptr; // 0 .. 1
    QVariantAnimation* rippleFade = nullptr; // 1 .. 0

    explicit Private(ClinicalCondition cond) : condition(std::move(cond)) {}
};

ConditionCard::ConditionCard(ClinicalCondition condition, QString lang, QWidget* parent)
    : TapButton(parent), d(std::make_unique<Private>(std::move(condition))) {
    setObjectName(QStringLiteral("conditionCard"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    d->rippleGrow = new QVariantAnimation(this);
    d->rippleGrow->setStartValue(0.0);
    d->rippleGrow->setEndValue(1.0);
    d->rippleGrow->setDuration(rippleGrowMs);
    d->rippleGrow->setEasingCurve(QEasingCurve::OutCubic);
    d->rippleFade = new QVariantAnimation(this);
    d->rippleFade->setStartValue(1.0);
    d->rippleFade->setEndValue(0.0);
    d->rippleFade->setDuration(rippleFadeMs);
    for (QVariantAnimation* animation : {d->rippleGrow, d->rippleFade}) {
        // update has several overloads; qOverload picks the one without arguments. The animated
        // value is not needed here because paintEvent fetches it.
        connect(animation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    }

    // The first name is set by the same path as a later change of language, which keeps the name,
    // the accessible name and the tool tip in step.
    setLang(lang);
    // Space and Enter open the condition, as a tap does.
    connect(this, &QAbstractButton::clicked, this, &ConditionCard::tapped);
}

void ConditionCard::setLang(const QString& lang) {
    d->name =
        i18n::plainText(i18n::t(QStringLiteral("conditions.") + d->condition.conditionId, lang));
    setAccessibleName(d->name);
    kit::setToolTip(this, d->name);
    updateGeometry();
    update();
}

const ClinicalCondition& ConditionCard::condition() const {
    return d->condition;
}

// Defined here, where Private is a complete type, which unique_ptr needs in order to delete it.
ConditionCard::~ConditionCard() = default;

// Leaves room for two lines whatever the name, so cards with short and long names ask for the same
// height. With a line height of 15 that is 2 * 10 + max(20, 30) = 50.
QSize ConditionCard::sizeHint() const {
    const QFontMetrics metrics(nameFont());
    return {180, 2 * paddingV + std::max(glyphSize, 2 * metrics.height())};
}

// 24 for the paddings, 20 for the icon, 8 for the gap and 24 for a scrap of text: 76 pixels.
QSize ConditionCard::minimumSizeHint() const {
    return {2 * paddingH + glyphSize + iconGap + 24, sizeHint().height()};
}

QString ConditionCard::shownName() const {
    return d->name;
}

QColor ConditionCard::nameColor() const {
    // The condition's colour, darkened or lightened until its name reads on the tile.
    const QColor strong = QColor::fromRgba(d->condition.color);
    const AppTheme& theme = AppTheme::forMode(AppTheme::of(this).isDark);
    // The dark ground is translucent, so it is first laid over the page colour; contrast is then
    // judged against the colour actually seen.
    return theme.readableOn(AppTheme::of(this).isDark ? AppTheme::tint(strong, 0.55) : strong,
                            AppTheme::over(backgroundColor(), theme.pageBackground));
}

QColor ConditionCard::backgroundColor() const {
    const QColor strong = QColor::fromRgba(d->condition.color);
    return AppTheme::of(this).isDark ? AppTheme::withOpacity(strong, 0.15)
                                     : QColor::fromRgba(d->condition.lightColor);
}

void ConditionCard::paintEvent(QPaintEvent*) {
    const QColor strong = QColor::fromRgba(d->condition.color);
    const QColor foreground = nameColor();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // A pen straddles its path, so the box is drawn in by half the border to keep the line inside
    // the widget.
    const QRectF box = QRectF(rect()).adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2,
                                               -borderWidth / 2);
    QPainterPath outline;
    outline.addRoundedRect(box, radius, radius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(backgroundColor());
    painter.drawPath(outline);

    // Ink ripple, clipped to the rounded box.
    const double fade = d->rippleFade->currentValue().toDouble();
    // While pressed the ripple is held; after release it lasts as long as the fade runs and is
    // then no longer drawn.
    if (d->pressed || d->rippleFade->state() == QAbstractAnimation::Running) {
        const double grow = d->rippleGrow->currentValue().toDouble();
        // The distance from the press point to the farthest corner, so the full-grown circle
        // covers the tile. On a card of 180 by 50 pressed at (30, 10) the sides are 150 and 40,
        // which gives about 155.
        const double reach =
            std::hypot(std::max(d->rippleCentre.x(), width() - d->rippleCentre.x()),
                       std::max(d->rippleCentre.y(), height() - d->rippleCentre.y()));
        painter.save();
        painter.setClipPath(outline);
        painter.setBrush(AppTheme::withOpacity(strong, 0.16 * (d->pressed ? 1.0 : fade)));
        painter.drawEllipse(d->rippleCentre, reach * grow, reach * grow);
        painter.restore();
    }

    // Drawn after the ripple, so the ink does not tint the border.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(AppTheme::withOpacity(strong, 0.4), borderWidth));
    painter.drawPath(outline);

    // Icon, then the name in up to two lines, centred on one row.
    const QRectF inner = QRectF(rect()).adjusted(paddingH, paddingV, -paddingH, -paddingV);
    const QRectF iconBox(inner.left(), inner.center().y() - glyphSize / 2.0, glyphSize, glyphSize);
    QFont iconFont(material_icon::fontFamily());
    iconFont.setPixelSize(glyphSize);
    painter.setFont(iconFont);
    painter.setPen(foreground);
    painter.drawText(iconBox, Qt::AlignCenter, material_icon::glyphName(d->condition.icon));

    const QFont font = nameFont();
    const QFontMetricsF metrics(font);
    const double textLeft = iconBox.right() + iconGap;
    const double textWidth = inner.right() - textLeft;
    const QStringList lines = text_lines::elided(d->name, font, textWidth, 2);
    // Centres the block of lines as a whole: two lines of 15 around a centre of 25 start at 10.
    // drawText takes a baseline, so the ascent is added for each line.
    double y = inner.center().y() - metrics.height() * double(lines.size()) / 2.0;
    painter.setFont(font);
    for (const QString& line : lines) {
        painter.drawText(QPointF(textLeft, y + metrics.ascent()), line);
        y += metrics.height();
    }
    paintFocus(painter, box, radius);
}

// A left press is not passed to the base class: the card tracks it and emits clicked itself, and
// two trackers could signal one tap twice.
void ConditionCard::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        TapButton::mousePressEvent(event);
        return;
    }
    event->accept();
    d->pressed = true;
    d->rippleCentre = event->position();
    // A quick second press may arrive while the last ripple is fading; both animations are reset
    // so the new one grows from nothing at its own point.
    d->rippleFade->stop();
    d->rippleGrow->stop();
    d->rippleGrow->start();
    update();
}

void ConditionCard::mouseMoveEvent(QMouseEvent* event) {
    // Coming back onto the card does not restore the press, so the release that follows does
    // nothing.
    if (d->pressed && !rect().contains(event->position().toPoint())) {
        // Dragged off the card: the press is cancelled.
        d->pressed = false;
        d->rippleFade->start();
        update();
    }
    TapButton::mouseMoveEvent(event);
}

void ConditionCard::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        TapButton::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // The press was cancelled by dragging off or by disabling the card, so this release is no tap.
    if (!d->pressed) {
        return;
    }
    d->pressed = false;
    d->rippleFade->start();
    update();
    // The release itself can lie outside with no move event before it, so the position is tested
    // again.
    if (!rect().contains(event->position().toPoint())) {
        return;
    }
    // The tap may close the page that holds this card: nothing touches the card after it. A click
    // signals as Space and Enter do (clicked, which taps).
    Q_EMIT clicked(false);
}

void ConditionCard::changeEvent(QEvent* event) {
    // Disabling the card in mid-press drops the press, so a later release cannot tap. No fade is
    // started, so the ripple goes with the next paint.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        d->pressed = false;
    }
    TapButton::changeEvent(event);
}

/*
 * Paints a calculator tile by hand, without child widgets, and turns mouse, key and context-menu
 * input into signals. The mouse handlers record hover and press flags in Private and start
 * animations through animateTo(); each animation step asks for a repaint, and paintEvent() reads
 * the flags and the current animation values. A tap goes out as clicked(), which the constructor
 * connects to tapped(). The favourite does not flip here: favoriteToggled() tells the owner, and
 * the star changes when setFavorite() is called. starRect() is the one geometry shared by
 * painting, hit tests, tooltip and menu placement.
 */
#include "ui/widgets/calc_card.h"

#include "core/data/l10n/i18n.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/painters.h"
#include "ui/kit/plain_text.h"
#include "ui/kit/text_lines.h"
#include "ui/theme/app_theme.h"

#include <QContextMenuEvent>
#include <QEasingCurve>
#include <QEnterEvent>
#include <QEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolTip>
#include <QVariantAnimation>

namespace {

// Room around the box for its shadow and the hover lift; the box fills the rest.
constexpr int roomSide = 3;
constexpr int roomTop = 3;
constexpr int roomBottom = 5;
constexpr int padding = 12;
constexpr int iconTile = 40;
constexpr int glyphSize = 22;
constexpr int starCircle = 28;
constexpr int starSize = 18;
constexpr int nameGap = 10;
constexpr int nameSize = 13;
constexpr double radius = AppTheme::cardRadius;
constexpr int motionMs = 130;
constexpr int starMs = 200;
// Stays below roomTop: at full lift the top edge of the box stands at 3 - 2 = 1 pixel, still
// inside the widget, so it is not clipped.
constexpr double liftPixels = 2.0;
constexpr double pressedScale = 0.96;

const QColor amber = AppTheme::accent(Accent::favorite);

QFont nameFont() {
    QFont font = AppTheme::baseFont();
    font.setPixelSize(nameSize);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

// A left press sets either pressed or starPressed, depending on where it lands, and the release
// acts on whichever is still set. The menu deletes itself on close, so a QPointer holds it and
// turns null by itself.
struct CalcCard::Private {
    CalculatorPtr calculator;
    bool hovered = false;
    bool pressed = false;
    bool starPressed = false;
    bool favorite = false;
    QString lang;
    QString name;
    QVariantAnimation* lift = nullptr;  // 0 .. liftPixels
    QVariantAnimation* scale = nullptr; // pressedScale .. 1
    QVariantAnimation* star = nullptr;  // 0 .. 1, the new star growing in
    QPointer<QMenu> menu;

    explicit Private(CalculatorPtr calc) : calculator(std::move(calc)) {}
};

CalcCard::CalcCard(CalculatorPtr calculator, QString lang, bool favorite, QWidget* parent)
    : TapButton(parent), d(std::make_unique<Private>(std::move(calculator))) {
    setObjectName(QStringLiteral("calcCard"));
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    // Start and end are both set to the resting value, so currentValue() is valid for the first
    // paint, before anything has run, and animateTo() has an end value to compare with.
    const auto makeAnimation = [this](double start, int ms, QEasingCurve curve) {
        auto* animation = new QVariantAnimation(this);
        animation->setStartValue(start);
        animation->setEndValue(start);
        animation->setDuration(ms);
        animation->setEasingCurve(curve);
        connect(animation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
        return animation;
    };
    d->lift = makeAnimation(0.0, motionMs, QEasingCurve::OutCubic);
    d->scale = makeAnimation(1.0, motionMs, QEasingCurve::OutCubic);
    d->star = makeAnimation(1.0, starMs, QEasingCurve::Linear);

    // Set directly and not through setFavorite(), so a tile created as a favourite shows its star
    // at full size without the growing animation.
    d->favorite = favorite;
    setAccessibleDescription(favorite ? QStringLiteral("favorite") : QString());
    setLang(lang);
    // Space and Enter open the calculator, as a tap does.
    connect(this, &QAbstractButton::clicked, this, &CalcCard::tapped);
}

// The name is looked up here and kept, so painting needs no look-up. A tile without a calculator
// looks up the empty id.
void CalcCard::setLang(const QString& lang) {
    d->lang = lang;
    const QString id = d->calculator ? d->calculator->id : QString();
    d->name = i18n::plainText(i18n::calcShort(id, d->lang));
    setAccessibleName(d->name);
    kit::setToolTip(this, d->name);
    updateGeometry();
    update();
}

// Emits nothing, so the owner can call it in answer to favoriteToggled() without a loop. An
// unchanged value returns early and does not replay the animation.
void CalcCard::setFavorite(bool favorite, bool animate) {
    if (favorite == d->favorite) {
        return;
    }
    d->favorite = favorite;
    setAccessibleDescription(favorite ? QStringLiteral("favorite") : QString());
    if (animate) {
        // start() does nothing on a running animation, so a quick second flip has to stop the
        // first one before the star can grow from 0 again.
        d->star->stop();
        d->star->setStartValue(0.0);
        d->star->setEndValue(1.0);
        d->star->start();
    }
    update();
}

const CalculatorPtr& CalcCard::calculator() const {
    return d->calculator;
}

CalcCard::~CalcCard() = default;

// The fixed parts add up to 3 + 12 + 40 + 10 + 12 + 5 = 82 pixels; with a line height of 16 the
// tile asks for 168 x 114, two name lines included.
QSize CalcCard::sizeHint() const {
    const QFontMetrics metrics(nameFont());
    return {168,
            roomTop + padding + iconTile + nameGap + 2 * metrics.height() + padding + roomBottom};
}

QSize CalcCard::minimumSizeHint() const {
    return {2 * (roomSide + padding) + iconTile + starCircle + 8,
            roomTop + padding + iconTile + nameGap + QFontMetrics(nameFont()).height() + padding +
                roomBottom};
}

bool CalcCard::isFavoriteShown() const {
    return d->favorite;
}
bool CalcCard::isPressed() const {
    return d->pressed;
}
QString CalcCard::shownName() const {
    return d->name;
}

QKeySequence CalcCard::favoriteKey() {
    return QKeySequence(Qt::CTRL | Qt::Key_D);
}

QString CalcCard::favoriteActionText() const {
    return i18n::t(d->favorite ? QStringLiteral("ui.removeFav") : QStringLiteral("ui.addFav"),
                   d->lang);
}

// A closed menu exists until its deferred deletion runs, so the pointer alone does not tell
// whether the menu is open.
QMenu* CalcCard::openMenu() const {
    return d->menu && d->menu->isVisible() ? d->menu.data() : nullptr;
}

// For a tile 168 pixels wide, right is 168 - 3 - 12 + 4 = 157, so the star spans 129 to 157; its
// top is 3 + 12 + 6 = 21, which centres it on the icon. Lift and scale are left out: hit tests use
// the resting place while the painted star moves with the box.
QRect CalcCard::starRect() const {
    const int right = width() - roomSide - padding + 4;
    return {right - starCircle, roomTop + padding + (iconTile - starCircle) / 2, starCircle,
            starCircle};
}

void CalcCard::paintEvent(QPaintEvent*) {
    const AppTheme& theme = AppTheme::of(this);
    const bool dark = theme.isDark;
    const QColor accent =
        d->calculator ? QColor::fromRgba(d->calculator->iconColor) : theme.primary;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const QRectF box = QRectF(rect()).adjusted(roomSide, roomTop, -roomSide, -roomBottom);
    const double scale = d->scale->currentValue().toDouble();
    const double lift = d->lift->currentValue().toDouble();
    // Scales about the centre of the box: the centre moves to the origin, the scale applies, and
    // the centre moves back. Everything drawn afterwards, the star and the focus ring included,
    // follows this transform.
    painter.translate(box.center());
    painter.scale(scale, scale);
    painter.translate(-box.center() + QPointF(0, -lift));

    // Shadow: one soft shadow at rest and while pressed, two while hovered.
    const bool raised = d->hovered && !d->pressed;
    if (raised) {
        kit::paintSoftShadow(painter, box, radius, AppTheme::shadow(dark ? 77 : 18), 4, 8);
        kit::paintSoftShadow(painter, box, radius, AppTheme::shadow(dark ? 51 : 13), 2, 4);
    } else {
        kit::paintSoftShadow(painter, box, radius, AppTheme::shadow(dark ? 51 : 15), 1, 3);
    }

    // Box and border.
    const double border = AppTheme::cardBorderWidth;
    QPainterPath outline;
    // The pen is centred on its path, so the outline moves in by half the border width to keep the
    // whole stroke inside the box.
    outline.addRoundedRect(box.adjusted(border / 2, border / 2, -border / 2, -border / 2), radius,
                           radius);
    painter.setBrush(theme.surface);
    painter.setPen(
        QPen(d->hovered ? AppTheme::withOpacity(theme.primary, 0.7) : theme.divider, border));
    painter.drawPath(outline);

    // Icon tile.
    const QRectF inner = box.adjusted(padding, padding, -padding, -padding);
    const QRectF tile(inner.left(), inner.top(), iconTile, iconTile);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::withOpacity(accent, dark ? 0.18 : 0.12));
    painter.drawRoundedRect(tile, 10, 10);
    if (d->calculator) {
        kit::paintGlyph(painter, tile, d->calculator->icon, glyphSize, accent);
    }

    // Favourite star.
    const QRectF star(starRect());
    const double grow = d->star->currentValue().toDouble();
    if (d->favorite) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppTheme::withOpacity(amber, 0.10));
        painter.drawEllipse(star);
        kit::paintGlyph(painter, star, QStringLiteral("star_rounded"), starSize * grow, amber);
    } else {
        kit::paintGlyph(painter, star, QStringLiteral("star_border_rounded"), starSize * grow,
                        AppTheme::withOpacity(theme.titleText, 0.3));
    }

    // Short name, up to two lines.
    const QFont font = nameFont();
    const QFontMetricsF metrics(font);
    const QRectF nameBox(inner.left(), tile.bottom() + nameGap, inner.width(),
                         inner.bottom() - tile.bottom() - nameGap);
    painter.setFont(font);
    painter.setPen(d->hovered ? theme.primary : theme.titleText);
    const QStringList lines = text_lines::elided(d->name, font, nameBox.width(), 2);
    double y = nameBox.top();
    for (const QString& line : lines) {
        painter.drawText(QPointF(nameBox.left(), y + metrics.ascent()), line);
        y += metrics.height();
    }
    paintFocus(painter, box, radius);
}

bool CalcCard::event(QEvent* event) {
    // Over the star the tooltip names what a click on it does, and the key that does the same.
    if (event->type() == QEvent::ToolTip && d->calculator) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (starRect().contains(help->pos())) {
            kit::showToolTip(help->globalPos(),
                             favoriteActionText() + QStringLiteral(" (") +
                                 favoriteKey().toString(QKeySequence::NativeText) +
                                 QLatin1Char(')'),
                             this, starRect());
            return true;
        }
    }
    return TapButton::event(event);
}

void CalcCard::keyPressEvent(QKeyEvent* event) {
    const QKeyCombination pressed = event->keyCombination();
    // The whole key combination is compared, so Ctrl+Shift+D does not count. Space and Enter are
    // left to TapButton below.
    if (d->calculator && QKeySequence(pressed) == favoriteKey()) {
        event->accept();
        Q_EMIT favoriteToggled();
        return;
    }
    if (pressed == QKeyCombination(Qt::Key_Menu) ||
        pressed == QKeyCombination(Qt::ShiftModifier, Qt::Key_F10)) {
        event->accept();
        showMenu(mapToGlobal(starRect().bottomLeft()));
        return;
    }
    TapButton::keyPressEvent(event);
}

void CalcCard::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    // A keyboard request has no pointer position to go by, so the menu opens under the star, as it
    // does from keyPressEvent().
    showMenu(event->reason() == QContextMenuEvent::Mouse ? event->globalPos()
                                                         : mapToGlobal(starRect().bottomLeft()));
}

void CalcCard::showMenu(const QPoint& globalPos) {
    if (!d->calculator || openMenu()) {
        return;
    }
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("calcCardMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* flip = menu->addAction(kit::mnemonicFree(favoriteActionText()));
    flip->setObjectName(QStringLiteral("favoriteAction"));
    flip->setIcon(
        material_icon::icon(d->favorite ? QStringLiteral("star") : QStringLiteral("star_border"),
                            18, d->favorite ? amber : palette().color(QPalette::Text)));
    flip->setShortcut(favoriteKey());
    flip->setShortcutVisibleInContextMenu(true);
    connect(flip, &QAction::triggered, this, &CalcCard::favoriteToggled);
    d->menu = menu;
    // popup() returns at once, so the choice arrives later through triggered. Activating the entry
    // lets Enter take it straight away.
    menu->popup(globalPos, flip);
    menu->setActiveAction(flip);
}

namespace {
void animateTo(QVariantAnimation* animation, double target) {
    const double now = animation->currentValue().toDouble();
    if (animation->endValue().toDouble() == target &&
        (animation->state() == QAbstractAnimation::Running || now == target)) {
        return;
    }
    animation->stop();
    animation->setStartValue(now);
    animation->setEndValue(target);
    animation->start();
}
} // namespace

void CalcCard::enterEvent(QEnterEvent* event) {
    d->hovered = true;
    animateTo(d->lift, d->pressed ? 0.0 : liftPixels);
    update();
    TapButton::enterEvent(event);
}

void CalcCard::leaveEvent(QEvent* event) {
    d->hovered = false;
    // With both press flags dropped, a release that follows finds nothing to act on and emits no
    // signal.
    d->pressed = false;
    d->starPressed = false;
    animateTo(d->lift, 0.0);
    animateTo(d->scale, 1.0);
    update();
    TapButton::leaveEvent(event);
}

// A left press is handled here without the base class, and mouseReleaseEvent() emits clicked()
// itself. A press on the star leaves pressed unset, so the box does not shrink.
void CalcCard::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        TapButton::mousePressEvent(event);
        return;
    }
    event->accept();
    if (starRect().contains(event->position().toPoint())) {
        d->starPressed = true;
        return;
    }
    d->pressed = true;
    animateTo(d->lift, 0.0);
    animateTo(d->scale, pressedScale);
    update();
}

void CalcCard::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (d->pressed && !rect().contains(at)) {
        // Dragged off the tile: the press is cancelled.
        d->pressed = false;
        // The cancelled press does not come back if the pointer returns: the release will find
        // pressed false.
        animateTo(d->scale, 1.0);
        animateTo(d->lift, d->hovered ? liftPixels : 0.0);
        update();
    }
    if (d->starPressed && !starRect().contains(at)) {
        d->starPressed = false;
    }
    TapButton::mouseMoveEvent(event);
}

void CalcCard::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        TapButton::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    const QPoint at = event->position().toPoint();
    if (d->starPressed) {
        d->starPressed = false;
        if (starRect().contains(at) && d->calculator) {
            Q_EMIT favoriteToggled();
        }
        return;
    }
    if (!d->pressed) {
        return;
    }
    d->pressed = false;
    animateTo(d->scale, 1.0);
    const bool inside = rect().contains(at);
    animateTo(d->lift, d->hovered && inside ? liftPixels : 0.0);
    update();
    if (!inside) {
        return;
    }
    // The tap may close the page that holds this tile: nothing touches the tile after it. A click
    // signals as Space and Enter do (clicked, which taps).
    Q_EMIT clicked(false);
}

void CalcCard::changeEvent(QEvent* event) {
    // A disabled widget gets no mouse events, so the release that would normally end the press
    // cannot be relied on to clear it.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        d->pressed = false;
        d->starPressed = false;
        animateTo(d->scale, 1.0);
    }
    TapButton::changeEvent(event);
}

void CalcCard::resizeEvent(QResizeEvent* event) {
    TapButton::resizeEvent(event);
    update();
}

/*
 * Describes card surfaces as plain values, paints them with one free function and wraps that in
 * two widgets, a passive box and a button. A widget takes its look from a function of the theme,
 * run again at each request, or from a fixed value; setting a look drops the function. The room
 * for the shadow is set as the widget's contents margins and taken off its rectangle again when
 * painting, so the children stay inside the painted box. The button also walks its child widgets
 * and lets the mouse pass through those that need no clicks.
 */
#include "ui/kit/card.h"

#include "ui/kit/painters.h"
#include "ui/theme/app_theme.h"

#include <QChildEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

CardLook CardLook::surface(const AppTheme& theme) {
    CardLook look;
    look.fill = theme.cardColor;
    look.border = theme.cardBorder;
    return look;
}

CardLook CardLook::faint(const AppTheme& theme) {
    CardLook look;
    look.fill = AppTheme::withOpacity(theme.surfaceContainerHighest, 0.5);
    look.border = AppTheme::withOpacity(theme.divider, 0.6);
    look.radius = 14;
    return look;
}

CardLook CardLook::tinted(const QColor& accent, const AppTheme& theme) {
    CardLook look;
    look.fill =
        AppTheme::over(AppTheme::withOpacity(accent, theme.isDark ? 0.16 : 0.08), theme.surface);
    look.border = AppTheme::withOpacity(accent, theme.isDark ? 0.45 : 0.35);
    return look;
}

CardLook CardLook::flat(const QColor& fill, double radius, const QColor& border,
                        double borderWidth) {
    CardLook look;
    look.fill = fill;
    look.radius = radius;
    look.border = border;
    // Without a valid colour the width becomes 0, so paintCard neither insets the box nor strokes
    // it, and the fill reaches the edge of the area. A border needs both a colour and a width, as
    // the default width is 0.
    look.borderWidth = border.isValid() ? borderWidth : 0;
    return look;
}

CardLook CardLook::withRadius(double r) const {
    CardLook look = *this;
    look.radius = r;
    return look;
}

CardLook CardLook::withTopBar(const QColor& from, const QColor& to, double thickness) const {
    // Works on a copy, so calls can be chained from a preset. A look has one bar: a later call for
    // a top or left bar replaces the earlier one.
    CardLook look = *this;
    look.bar = Bar::top;
    look.barFrom = from;
    look.barTo = to;
    look.barThickness = thickness;
    return look;
}

CardLook CardLook::withLeftBar(const QColor& color, double thickness) const {
    CardLook look = *this;
    look.bar = Bar::left;
    look.barFrom = color;
    look.barTo = color;
    look.barThickness = thickness;
    return look;
}

void paintCard(QPainter& painter, const QRectF& area, const CardLook& look) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double half = look.borderWidth / 2;
    // A pen draws half its width on each side of the path. With a border of 1, an area from 0 to
    // 200 gives a path from 0.5 to 199.5, and the stroke ends at the area's edge.
    const QRectF box = area.adjusted(half, half, -half, -half);
    if (look.shadow != CardLook::Shadow::none) {
        const bool raised = look.shadow == CardLook::Shadow::raised;
        kit::paintSoftShadow(painter, box, look.radius, AppTheme::shadow(raised ? 30 : 16),
                             raised ? 3 : 1, raised ? 8 : 3);
    }
    QPainterPath path;
    path.addRoundedRect(box, look.radius, look.radius);
    painter.fillPath(path, look.fill);
    if (look.bar != CardLook::Bar::none) {
        painter.save();
        // The clip cuts the bar to the rounded corners. It has its own save and restore because
        // the border comes later, and the clip would take away the outer half of its stroke.
        painter.setClipPath(path);
        if (look.bar == CardLook::Bar::top) {
            QLinearGradient gradient(box.topLeft(), box.topRight());
            gradient.setColorAt(0, look.barFrom);
            gradient.setColorAt(1, look.barTo);
            painter.fillRect(QRectF(box.left(), box.top(), box.width(), look.barThickness),
                             gradient);
        } else {
            painter.fillRect(QRectF(box.left(), box.top(), look.barThickness, box.height()),
                             look.barFrom);
        }
        painter.restore();
    }
    if (look.borderWidth > 0 && look.border.alpha() > 0) {
        painter.setPen(QPen(look.border, look.borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    painter.restore();
}

namespace {

// The room a shadowed card keeps free around its box for the shadow.
QMargins shadowRoom(const CardLook& look) {
    switch (look.shadow) {
    case CardLook::Shadow::none:
        break;
    case CardLook::Shadow::soft:
        // The order is left, top, right, bottom, with more room below than above. A raised card in
        // a 200 by 100 widget has a box of 192 by 91.
        return {2, 1, 2, 3};
    case CardLook::Shadow::raised:
        return {4, 2, 4, 7};
    }
    return {};
}

QVBoxLayout* makeColumn(QWidget* owner) {
    auto* column = new QVBoxLayout(owner);
    // These come on top of the widget's contents margins: in a raised card the first child starts
    // 4 + 14 = 18 from the left.
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    return column;
}

} // namespace

// ---- Card ----

Card::Card(LookFor lookFor, QWidget* parent) : QWidget(parent), m_lookFor(std::move(lookFor)) {
    setObjectName(QStringLiteral("card"));
    m_column = makeColumn(this);
    // The margins are taken once, from the look at construction. A theme change repaints but does
    // not set them again, so a look function must give the same shadow in each theme.
    setContentsMargins(shadowRoom(look()));
}

Card::Card(CardLook look, QWidget* parent) : QWidget(parent), m_look(std::move(look)) {
    setObjectName(QStringLiteral("card"));
    m_column = makeColumn(this);
    setContentsMargins(shadowRoom(m_look));
}

CardLook Card::look() const {
    return m_lookFor ? m_lookFor(AppTheme::of(this)) : m_look;
}

void Card::setLook(CardLook look) {
    // Must be cleared, since look() prefers the function and would go on ignoring the fixed look.
    m_lookFor = nullptr;
    m_look = std::move(look);
    setContentsMargins(shadowRoom(m_look));
    update();
}

void Card::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const CardLook shown = look();
    paintCard(painter, QRectF(rect().marginsRemoved(shadowRoom(shown))), shown);
}

void Card::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        update();
    }
    QWidget::changeEvent(event);
}

// ---- ClickableCard ----

ClickableCard::ClickableCard(Card::LookFor lookFor, QWidget* parent)
    : TapButton(parent), m_lookFor(std::move(lookFor)) {
    init();
}

ClickableCard::ClickableCard(CardLook look, QWidget* parent)
    : TapButton(parent), m_look(std::move(look)) {
    init();
}

// Runs after the constructor has stored the look, which look() reads here for the margins.
void ClickableCard::init() {
    setObjectName(QStringLiteral("clickableCard"));
    m_column = makeColumn(this);
    setContentsMargins(shadowRoom(look()));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

CardLook ClickableCard::look() const {
    return m_lookFor ? m_lookFor(AppTheme::of(this)) : m_look;
}

void ClickableCard::setLook(CardLook look) {
    m_lookFor = nullptr;
    m_look = std::move(look);
    setContentsMargins(shadowRoom(m_look));
    update();
}

void ClickableCard::paintEvent(QPaintEvent*) {
    const AppTheme& theme = AppTheme::of(this);
    const CardLook shown = look();
    const QRectF box(rect().marginsRemoved(shadowRoom(shown)));
    QPainter painter(this);
    paintCard(painter, box, shown);
    if (isHovered() || isDown()) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), shown.radius, shown.radius);
        // Painted before the child widgets, so the tint lies under the texts and icons. A press
        // doubles the tint of a hover.
        painter.fillPath(path, AppTheme::withOpacity(theme.onSurface, isDown() ? 0.08 : 0.04));
    }
    paintFocus(painter, box, shown.radius);
}

namespace {

// Marks the widgets that the card made transparent, so that it only ever clears its own marks.
const char* const passiveMark = "clickableCardPassive";

// A control takes clicks of its own: a button (another card, a switch, a link) or anything that
// takes the keyboard focus (a field, a menu, a list).
bool isControl(const QWidget* widget) {
    // Buttons are tested by type because one that refuses the keyboard focus still takes clicks.
    return qobject_cast<const QAbstractButton*>(widget) || widget->focusPolicy() != Qt::NoFocus;
}

// Makes `widget` transparent to the mouse when nothing inside it is a control, so that a click
// on a text or an icon reaches the card; a control, and every box that holds one, keeps taking
// its own clicks. Returns whether `widget` is or holds a control.
bool passClicksToCard(QWidget* widget) {
    bool holdsControl = isControl(widget);
    for (QObject* object : widget->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        // The recursion must not stop at the first control found: its siblings still need their
        // marks. In a box with a label and a switch, the label lets clicks through, while the
        // switch and the box do not.
        if (child && !child->isWindow() && passClicksToCard(child)) {
            holdsControl = true;
        }
    }
    if (!holdsControl) {
        // A widget that was already transparent gets no mark, so the branch below leaves it
        // transparent even if a control is added to it.
        if (!widget->testAttribute(Qt::WA_TransparentForMouseEvents)) {
            widget->setAttribute(Qt::WA_TransparentForMouseEvents);
            widget->setProperty(passiveMark, true);
        }
    } else if (widget->property(passiveMark).toBool()) {
        widget->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        widget->setProperty(passiveMark, QVariant());
    }
    return holdsControl;
}

} // namespace

void ClickableCard::passClicksFromPassiveChildren() {
    for (QObject* object : children()) {
        auto* child = qobject_cast<QWidget*>(object);
        // The walk starts below the card, which is a control itself. Separate windows parented to
        // it, such as a dialog, are left alone.
        if (child && !child->isWindow()) {
            passClicksToCard(child);
        }
    }
}

bool ClickableCard::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ChildAdded:
    case QEvent::ChildPolished:
    case QEvent::LayoutRequest:
        // The card takes the clicks on its texts and icons; the controls inside it take their
        // own. A child is fully built when it is polished; a control added deeper later asks
        // for a new layout.
        passClicksFromPassiveChildren();
        break;
    default:
        break;
    }
    return TapButton::event(event);
}

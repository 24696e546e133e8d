/*
 * Paints check box indicators by hand in the theme's colours and leaves other primitives to the
 * Fusion base. Qt calls polish() for the widgets the style is applied to and drawPrimitive() while
 * they paint. Drawing keeps no state between calls: colours, ticked state and focus are worked out
 * afresh from the option, the widget and the theme.
 */
#include "ui/theme/check_box_style.h"

#include "ui/kit/painters.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>

// The proxy takes ownership of the Fusion style it is given here.
CheckBoxStyle::CheckBoxStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {
    setObjectName(QStringLiteral("corvellCheckBoxStyle"));
}

void CheckBoxStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    // A click toggles a check box or presses a button without taking the focus, so no ring
    // follows it; Tab still reaches both.
    const bool button = qobject_cast<QPushButton*>(widget) || qobject_cast<QCheckBox*>(widget);
    // Only StrongFocus is narrowed, so a widget already set to NoFocus or another policy keeps it.
    if (button && widget->focusPolicy() == Qt::StrongFocus) {
        widget->setFocusPolicy(Qt::TabFocus);
    }
}

void CheckBoxStyle::install() {
    if (!qobject_cast<CheckBoxStyle*>(QApplication::style())) {
        // QApplication takes ownership of the new style, so nothing here deletes it.
        QApplication::setStyle(new CheckBoxStyle());
    }
}

void CheckBoxStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const {
    if (element != PE_IndicatorCheckBox) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // A window colour with a lightness below 128, on a scale of 0 to 255, selects the dark theme.
    const bool dark = option->palette.color(QPalette::Window).lightness() < 128;
    const AppTheme& theme = AppTheme::forMode(dark);
    const bool enabled = option->state & State_Enabled;
    const bool on = option->state & State_On;
    const bool partly = option->state & State_NoChange;
    const QRectF box = QRectF(option->rect).adjusted(1, 1, -1, -1);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The inset of 0.75 is half the 1.5 px border, so the stroke, centred on the path, stays
    // inside the box.
    path.addRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 3, 3);
    const QColor accent = enabled ? theme.primary : AppTheme::withOpacity(theme.onSurface, 0.38);
    if (on || partly) {
        painter->fillPath(path, accent);
        // The pen grows with the box: a 16 px wide box gets 2 px, and from 12 px down the floor of
        // 1.5 px holds.
        QPen pen(theme.onPrimary, std::max(1.5, box.width() / 8), Qt::SolidLine, Qt::RoundCap,
                 Qt::RoundJoin);
        painter->setPen(pen);
        const double w = box.width();
        const double h = box.height();
        const QPointF o = box.topLeft();
        // The partly checked state is tested first and gets a dash; its points, like the tick's,
        // are fractions of the box, so both scale with it.
        if (partly) {
            painter->drawLine(o + QPointF(w * 0.25, h * 0.5), o + QPointF(w * 0.75, h * 0.5));
        } else {
            const QPointF tick[] = {o + QPointF(w * 0.22, h * 0.52),
                                    o + QPointF(w * 0.42, h * 0.72),
                                    o + QPointF(w * 0.78, h * 0.3)};
            painter->drawPolyline(tick, 3);
        }
    } else {
        // The unticked box: the muted text colour reads on the surfaces of both themes.
        const QColor border =
            enabled ? theme.smallBodyText : AppTheme::withOpacity(theme.onSurface, 0.38);
        painter->fillPath(path, Qt::transparent);
        painter->setPen(QPen(border, 1.5));
        painter->drawPath(path);
    }
    if (option->state & State_HasFocus && widget && kit::showsFocusRing(widget)) {
        painter->setPen(QPen(theme.focusRing(), 1.5));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(option->rect).adjusted(-1, -1, 1, 1), 4, 4);
    }
    painter->restore();
}

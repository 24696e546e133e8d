#include "ui/kit/painters.h"

#include "ui/kit/material_icon.h"
#include "ui/theme/app_theme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>

namespace kit {

void paintGlyph(QPainter& painter, const QRectF& box, const QString& iconName, double pixelSize,
                const QColor& color) {
    QFont font(material_icon::fontFamily());
    font.setPixelSize(std::max(1, int(pixelSize)));
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, material_icon::glyphName(iconName));
    painter.restore();
}

void paintSoftShadow(QPainter& painter, const QRectF& box, double radius, const QColor& color,
                     double dy, double blur) {
    const int steps = std::max(2, int(blur));
    QColor layer = color;
    layer.setAlphaF(float(color.alphaF() / steps));
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(layer);
    for (int i = 0; i < steps; ++i) {
        const double grow = blur / 2.0 * double(i + 1) / steps;
        QPainterPath path;
        path.addRoundedRect(box.translated(0, dy).adjusted(-grow, -grow, grow, grow), radius + grow,
                            radius + grow);
        painter.drawPath(path);
    }
    painter.restore();
}

void paintDropShadow(QPainter& painter, const QRectF& band, bool dark) {
    QLinearGradient gradient(band.topLeft(), band.bottomLeft());
    gradient.setColorAt(0, AppTheme::shadow(dark ? 70 : 22));
    gradient.setColorAt(1, AppTheme::shadow(0));
    painter.fillRect(band, gradient);
}

void paintFocusRing(QPainter& painter, const QRectF& box, double radius, const AppTheme& theme) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(theme.focusRing(), 2));
    painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), std::max(0.0, radius - 1),
                            std::max(0.0, radius - 1));
    painter.restore();
}

namespace {

constexpr const char* quietFocusProperty = "kitFocusWithoutRing";

// Takes the no-ring mark off its widget at the first key pressed there or when the focus leaves.
class QuietFocusWatch : public QObject {
public:
    explicit QuietFocusWatch(QWidget* widget) : QObject(widget), m_widget(widget) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_widget &&
            (event->type() == QEvent::KeyPress || event->type() == QEvent::FocusOut)) {
            m_widget->removeEventFilter(this);
            m_widget->setProperty(quietFocusProperty, QVariant());
            m_widget->update();
            deleteLater();
        }
        return false;
    }

private:
    QWidget* m_widget;
};

// Marks the widget as focused without a ring until a key is pressed there or the focus leaves.
void markQuiet(QWidget* widget) {
    if (!widget->property(quietFocusProperty).toBool()) {
        widget->setProperty(quietFocusProperty, true);
        new QuietFocusWatch(widget);
    }
}

// Notes which kind of input came last, for every widget of the application. A focus that
// arrives after the pointer by any other way than the keyboard (a screen opened by a click
// giving its first control the focus, a window brought forward) shows no ring until a key.
// A click that focuses the widget under it (a text field) is not such a focus.
class InputKindWatch : public QObject {
public:
    using QObject::QObject;
    static bool pointerLast;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::FocusIn:
            if (pointerLast && watched->isWidgetType()) {
                const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
                // A field clicked into keeps its focus look; kit buttons take no click focus.
                if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason &&
                    reason != Qt::ShortcutFocusReason && reason != Qt::MouseFocusReason) {
                    markQuiet(static_cast<QWidget*>(watched));
                }
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
            pointerLast = true;
            break;
        case QEvent::KeyPress:
            pointerLast = false;
            break;
        default:
            break;
        }
        return false;
    }
};

bool InputKindWatch::pointerLast = false;

} // namespace

bool showsFocusRing(const QWidget* widget) {
    // Tiles and cards take focus by Tab only, so a ring never follows a click.
    return widget->hasFocus() && !widget->property(quietFocusProperty).toBool();
}

void focusWithoutRing(QWidget* widget) {
    if (!widget) {
        return;
    }
    QWidget* target = widget;
    while (target->focusProxy()) {
        target = target->focusProxy();
    }
    markQuiet(target);
    target->setFocus(Qt::OtherFocusReason);
    target->update();
}

void moveFocus(QWidget* widget) {
    if (!widget) {
        return;
    }
    if (lastInputWasPointer()) {
        focusWithoutRing(widget);
    } else {
        widget->setFocus(Qt::OtherFocusReason);
    }
}

bool lastInputWasPointer() {
    return InputKindWatch::pointerLast;
}

} // namespace kit

namespace {
void startInputKindWatch() {
    qApp->installEventFilter(new kit::InputKindWatch(qApp));
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(startInputKindWatch)

#include "ui/kit/painters.h"

#include "ui/kit/material_icon.h"
#include "ui/theme/app_theme.h"

#include <QCache>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cmath>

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

namespace {

void paintShadowLayers(QPainter& painter, const QRectF& box, double radius, const QColor& color,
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

// A shadow of the same box size, place within its pixel, radius, colour and spread looks the
// same wherever it is drawn: its layers are drawn once into an image that every later paint
// copies in one step (a page of cards paints the same shadow dozens of times, each layer a fill
// of its whole area).
QCache<QString, QImage>& shadowImages() {
    static QCache<QString, QImage> images(4 * 1024 * 1024); // bytes
    return images;
}

bool isQuarter(double value) {
    return value * 4 == std::round(value * 4);
}

} // namespace

void paintSoftShadow(QPainter& painter, const QRectF& box, double radius, const QColor& color,
                     double dy, double blur) {
    // Only where the copy lands pixel for pixel on what the layers would give: no scaling or
    // rotation, full opacity, plain source-over, one device pixel per pixel. The in-between
    // frames of an animated shadow are drawn directly rather than kept.
    const QTransform device = painter.deviceTransform();
    const QPaintDevice* target = painter.device();
    if (device.type() > QTransform::TxTranslate || painter.opacity() != 1.0 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver || target == nullptr ||
        target->devicePixelRatio() != 1.0 || !isQuarter(dy) || !isQuarter(blur) ||
        qApp == nullptr || QThread::currentThread() != qApp->thread()) {
        paintShadowLayers(painter, box, radius, color, dy, blur);
        return;
    }
    const QRectF placed = device.mapRect(box);
    const QRectF reach = placed.translated(0, dy).adjusted(-blur, -blur, blur, blur);
    const QPoint origin(int(std::floor(reach.left())), int(std::floor(reach.top())));
    const QSize size(int(std::ceil(reach.right())) - origin.x() + 1,
                     int(std::ceil(reach.bottom())) - origin.y() + 1);
    if (size.width() <= 0 || size.height() <= 0 ||
        qint64(size.width()) * size.height() > 512 * 512) {
        paintShadowLayers(painter, box, radius, color, dy, blur);
        return;
    }
    const QRectF local = placed.translated(-QPointF(origin));
    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    const QString key = QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                            .arg(local.x(), 0, 'g', 17)
                            .arg(local.y(), 0, 'g', 17)
                            .arg(local.width(), 0, 'g', 17)
                            .arg(local.height(), 0, 'g', 17)
                            .arg(radius, 0, 'g', 17)
                            .arg(color.rgba64().toArgb32(), 0, 16)
                            .arg(dy, 0, 'g', 17)
                            .arg(blur, 0, 'g', 17)
                            .arg(int(antialiased));
    QCache<QString, QImage>& images = shadowImages();
    const QImage* image = images.object(key);
    if (image == nullptr) {
        auto* made = new QImage(size, QImage::Format_ARGB32_Premultiplied);
        made->fill(Qt::transparent);
        {
            QPainter layers(made);
            layers.setRenderHint(QPainter::Antialiasing, antialiased);
            paintShadowLayers(layers, local, radius, color, dy, blur);
        }
        image = made;
        if (!images.insert(key, made, qsizetype(made->sizeInBytes()))) {
            // Larger than the whole cache, which has deleted it.
            paintShadowLayers(painter, box, radius, color, dy, blur);
            return;
        }
    }
    // The transform is a translation: the image's corner lands on the whole device pixel.
    painter.drawImage(device.inverted().map(QPointF(origin)), *image);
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

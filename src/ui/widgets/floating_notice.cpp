/*
 * Floats a short message over a window's content and takes it away again. show() schedules older
 * notices of the same window for deletion, then builds the new one, whose constructor measures the
 * text, places the widget and starts the closing timer. An event filter on the window repeats the
 * placing on each resize. Both the timer and a click end the notice through deleteLater().
 */
#include "ui/widgets/floating_notice.h"

#include "ui/theme/app_theme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace {
constexpr int horizontalPadding = 16;
constexpr int verticalPadding = 14;
constexpr int bottomMargin = 24;
constexpr int maxWidth = 560;
} // namespace

FloatingNotice* FloatingNotice::show(QWidget* context, const QString& text) {
    QWidget* window = context ? context->window() : nullptr;
    if (!window) {
        return nullptr;
    }
    // The older notices live on until control returns to the event loop, which is why the new one
    // is raised over them below.
    for (FloatingNotice* older :
         window->findChildren<FloatingNotice*>(Qt::FindDirectChildrenOnly)) {
        older->deleteLater();
    }
    auto* notice = new FloatingNotice(window, text);
    // The qualified call is needed because the static show() overloads hide the one of QWidget.
    notice->QWidget::show();
    notice->raise();
    return notice;
}

FloatingNotice* FloatingNotice::show(QWidget* context, const QString& text,
                                     const QColor& background, const QColor& foreground) {
    FloatingNotice* notice = show(context, text);
    if (notice) {
        notice->m_background = background;
        notice->m_foreground = foreground;
        notice->update();
    }
    return notice;
}

FloatingNotice::FloatingNotice(QWidget* window, QString text)
    : QWidget(window), m_text(std::move(text)), m_background(AppTheme::accent(Accent::notice)),
      m_foreground(AppTheme::light().onAccent) {
    setObjectName(QStringLiteral("floatingNotice"));
    setAccessibleName(m_text);
    setAttribute(Qt::WA_TranslucentBackground);
    window->installEventFilter(this);
    place();
    // With the notice as the timer's context, a notice clicked away earlier is not called again.
    QTimer::singleShot(visibleMs, this, &QObject::deleteLater);
}

void FloatingNotice::place() {
    QWidget* window = parentWidget();
    QFont noticeFont = font();
    noticeFont.setPixelSize(14);
    setFont(noticeFont);
    // In a window 400 wide, 352 is available and the text wraps at 320; a shorter text shrinks the
    // box to its own width.
    const int available = std::min(maxWidth, window->width() - 2 * bottomMargin);
    const QFontMetrics metrics(noticeFont);
    const QRect textBox = metrics.boundingRect(
        QRect(0, 0, available - 2 * horizontalPadding, 10000), Qt::TextWordWrap, m_text);
    const int w = std::min(available, textBox.width() + 2 * horizontalPadding);
    const int h = textBox.height() + 2 * verticalPadding;
    setGeometry((window->width() - w) / 2, window->height() - h - bottomMargin, w, h);
}

bool FloatingNotice::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        place();
    }
    return QWidget::eventFilter(watched, event);
}

void FloatingNotice::mousePressEvent(QMouseEvent*) {
    deleteLater();
}

void FloatingNotice::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(box, m_background);
    painter.setPen(m_foreground);
    painter.drawText(
        rect().adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding),
        Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

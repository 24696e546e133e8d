#include "ui/screens/flowchart_pieces.h"

#include "ui/kit/plain_text.h"
#include "ui/theme/app_theme.h"

#include <QEasingCurve>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>

namespace flowchart_pieces {

namespace {
constexpr double pillPadX = 8;
constexpr double pillHeight = 20;
} // namespace

CategoryPill::CategoryPill(QString text, QColor accent, QWidget* parent)
    : QWidget(parent), m_text(std::move(text)), m_accent(std::move(accent)) {
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setFixedHeight(int(pillHeight));
    setAccessibleName(m_text);
    kit::setToolTip(this, m_text);
}

QFont CategoryPill::pillFont() const {
    QFont f = AppTheme::fontWithPixelSize(font(), 10.5);
    f.setWeight(QFont::DemiBold);
    return f;
}

QSize CategoryPill::sizeHint() const {
    const QFontMetricsF metrics(pillFont());
    return QSize(int(std::ceil(metrics.horizontalAdvance(m_text) + 2 * pillPadX)) + 2,
                 int(pillHeight));
}

QSize CategoryPill::minimumSizeHint() const {
    return QSize(int(2 * pillPadX + 12), int(pillHeight));
}

void CategoryPill::paintEvent(QPaintEvent*) {
    const AppTheme& theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(path, AppTheme::withOpacity(m_accent, theme.isDark ? 0.2 : 0.12));
    painter.setFont(pillFont());
    painter.setPen(theme.readableOn(m_accent, theme.isDark ? theme.cardColor : theme.surface));
    const QRectF textBox = box.adjusted(pillPadX, 0, -pillPadX, 0);
    painter.drawText(
        textBox, Qt::AlignVCenter | Qt::AlignLeft,
        painter.fontMetrics().elidedText(m_text, Qt::ElideRight, int(textBox.width())));
}

FadeInCover::FadeInCover(QWidget* parent, int delayMs, int durationMs)
    : QWidget(parent), m_durationMs(durationMs) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(parent->rect());
    parent->installEventFilter(this);
    raise();
    if (delayMs <= 0) {
        start();
    } else {
        QTimer::singleShot(delayMs, this, [this] { start(); });
    }
}

void FadeInCover::start() {
    QWidget* covered = parentWidget();
    if (!covered ||
        (covered->testAttribute(Qt::WA_WState_ExplicitShowHide) && covered->isHidden())) {
        // Nothing to fade for a card that is not shown any more.
        deleteLater();
        return;
    }
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(m_durationMs);
    m_animation->setStartValue(1.0);
    m_animation->setEndValue(0.0);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_cover = value.toDouble();
        update();
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        m_cover = 0;
        hide();
        deleteLater();
    });
    m_animation->start();
}

void FadeInCover::paintEvent(QPaintEvent*) {
    if (m_cover <= 0) {
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::withOpacity(AppTheme::of(this).pageBackground, m_cover));
}

bool FadeInCover::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace flowchart_pieces

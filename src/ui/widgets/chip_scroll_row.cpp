#include "ui/widgets/chip_scroll_row.h"

#include "system/providers/theme_provider.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/material_icon.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>

namespace {

constexpr int arrowFadeMs = 180;
constexpr int scrollMs = 240;

// The chevron button over one end of the row, on a box of the fade colour.
class ArrowButton : public QAbstractButton {
public:
    ArrowButton(StateContainer& container, bool left, QColor fadeColor, QWidget* parent)
        : QAbstractButton(parent), m_container(container), m_left(left),
          m_fadeColor(std::move(fadeColor)) {
        setObjectName(left ? QStringLiteral("chipRowLeftArrow")
                           : QStringLiteral("chipRowRightArrow"));
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(left ? QStringLiteral("Scroll left") : QStringLiteral("Scroll right"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppTheme& theme = AppTheme::of(m_container);
        QPainter painter(this);
        painter.fillRect(rect(), m_fadeColor.isValid() ? m_fadeColor : theme.pageBackground);
        QFont iconFont(material_icon::fontFamily());
        iconFont.setPixelSize(20);
        painter.setFont(iconFont);
        painter.setPen(theme.primary);
        painter.drawText(rect(), Qt::AlignCenter,
                         m_left ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"));
    }

private:
    StateContainer& m_container;
    bool m_left;
    QColor m_fadeColor;
};

// The fade from the fade colour to transparent; it never catches taps.
class EdgeFade : public QWidget {
public:
    EdgeFade(StateContainer& container, bool left, QColor fadeColor, QWidget* parent)
        : QWidget(parent), m_container(container), m_left(left), m_fadeColor(std::move(fadeColor)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QColor solid =
            m_fadeColor.isValid() ? m_fadeColor : AppTheme::of(m_container).pageBackground;
        QColor clear = solid;
        clear.setAlpha(0);
        QLinearGradient gradient(0, 0, width(), 0);
        gradient.setColorAt(0, m_left ? solid : clear);
        gradient.setColorAt(1, m_left ? clear : solid);
        QPainter painter(this);
        painter.fillRect(rect(), gradient);
    }

private:
    StateContainer& m_container;
    bool m_left;
    QColor m_fadeColor;
};

void fadeWidget(QWidget* widget, bool visible) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        effect->setOpacity(0);
        widget->setGraphicsEffect(effect);
    }
    widget->setAttribute(Qt::WA_TransparentForMouseEvents, !visible);
    auto* animation = new QPropertyAnimation(effect, "opacity", widget);
    animation->setDuration(arrowFadeMs);
    animation->setStartValue(effect->opacity());
    animation->setEndValue(visible ? 1.0 : 0.0);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

ChipScrollRow::ChipScrollRow(StateContainer& container, int itemCount, ItemBuilder itemBuilder,
                             ItemBuilder separatorBuilder, QMargins padding, int height,
                             QColor fadeColor, QWidget* parent)
    : QWidget(parent), m_container(container), m_fadeColor(std::move(fadeColor)) {
    setObjectName(QStringLiteral("chipScrollRow"));
    setFixedHeight(height);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_strip = new QWidget();
    m_strip->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(m_strip);
    row->setContentsMargins(padding.left() + arrowWidth, padding.top(),
                            padding.right() + arrowWidth, padding.bottom());
    row->setSpacing(0);
    for (int i = 0; i < itemCount; ++i) {
        QWidget* chip = itemBuilder(i);
        row->addWidget(chip, 0, Qt::AlignVCenter);
        m_items.append(chip);
        if (i + 1 < itemCount) {
            if (separatorBuilder) {
                row->addWidget(separatorBuilder(i));
            } else {
                row->addSpacing(8);
            }
        }
    }
    m_strip->setFixedHeight(height);
    m_strip->adjustSize();
    m_strip->installEventFilter(this);
    m_scroll->setWidget(m_strip);

    m_leftArrow = new ArrowButton(container, true, m_fadeColor, this);
    m_rightArrow = new ArrowButton(container, false, m_fadeColor, this);
    m_leftFade = new EdgeFade(container, true, m_fadeColor, this);
    m_rightFade = new EdgeFade(container, false, m_fadeColor, this);
    for (QWidget* overlay : {m_leftArrow, m_rightArrow, m_leftFade, m_rightFade}) {
        auto* effect = new QGraphicsOpacityEffect(overlay);
        effect->setOpacity(0);
        overlay->setGraphicsEffect(effect);
    }
    m_leftArrow->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    m_rightArrow->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    connect(static_cast<QAbstractButton*>(m_leftArrow), &QAbstractButton::clicked, this,
            &ChipScrollRow::scrollLeftStep);
    connect(static_cast<QAbstractButton*>(m_rightArrow), &QAbstractButton::clicked, this,
            &ChipScrollRow::scrollRightStep);

    m_scrollAnimation = new QVariantAnimation(this);
    m_scrollAnimation->setDuration(scrollMs);
    m_scrollAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_scrollAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setScrollOffset(v.toInt()); });
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &ChipScrollRow::updateFlags);
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            &ChipScrollRow::updateFlags);
    connect(&container.get(themeProvider), &StateHolderBase::changed, this, [this] {
        for (QWidget* overlay : {m_leftArrow, m_rightArrow, m_leftFade, m_rightFade}) {
            overlay->update();
        }
    });
    placeOverlays();
}

QWidget* ChipScrollRow::item(int index) const {
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

int ChipScrollRow::scrollOffset() const {
    return m_scroll->horizontalScrollBar()->value();
}

int ChipScrollRow::maxScrollOffset() const {
    return m_scroll->horizontalScrollBar()->maximum();
}

void ChipScrollRow::setScrollOffset(int offset) {
    m_scroll->horizontalScrollBar()->setValue(offset);
}

void ChipScrollRow::animateTo(int offset) {
    m_scrollAnimation->stop();
    m_scrollAnimation->setStartValue(scrollOffset());
    m_scrollAnimation->setEndValue(std::clamp(offset, 0, maxScrollOffset()));
    m_scrollAnimation->start();
}

void ChipScrollRow::scrollLeftStep() {
    animateTo(std::max(0, scrollOffset() - scrollStep));
}

void ChipScrollRow::scrollRightStep() {
    animateTo(scrollOffset() + scrollStep);
}

void ChipScrollRow::updateFlags() {
    const int offset = scrollOffset();
    const bool left = offset > 1;
    const bool right = offset < maxScrollOffset() - 1;
    if (left != m_canLeft) {
        m_canLeft = left;
        fadeWidget(m_leftArrow, left);
        fadeWidget(m_leftFade, left);
        m_leftFade->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    }
    if (right != m_canRight) {
        m_canRight = right;
        fadeWidget(m_rightArrow, right);
        fadeWidget(m_rightFade, right);
        m_rightFade->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    }
}

void ChipScrollRow::placeOverlays() {
    m_scroll->setGeometry(rect());
    m_leftArrow->setGeometry(0, 0, arrowWidth, height());
    m_leftFade->setGeometry(arrowWidth, 0, fadeWidth, height());
    m_rightArrow->setGeometry(width() - arrowWidth, 0, arrowWidth, height());
    m_rightFade->setGeometry(width() - arrowWidth - fadeWidth, 0, fadeWidth, height());
    for (QWidget* overlay : {m_leftFade, m_rightFade, m_leftArrow, m_rightArrow}) {
        overlay->raise();
    }
}

void ChipScrollRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeOverlays();
    updateFlags();
}

void ChipScrollRow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    QTimer::singleShot(0, this, &ChipScrollRow::updateFlags);
}

bool ChipScrollRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_strip && event->type() == QEvent::LayoutRequest) {
        m_strip->adjustSize();
        QTimer::singleShot(0, this, &ChipScrollRow::updateFlags);
    }
    return QWidget::eventFilter(watched, event);
}

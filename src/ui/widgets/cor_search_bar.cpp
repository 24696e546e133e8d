#include "ui/widgets/cor_search_bar.h"

#include "core/data/l10n/i18n.h"
#include "ui/kit/painters.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/material_icon.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {
constexpr double borderWidth = 1.5;
constexpr int leftSpace = 12;
constexpr int iconSize = 18;
constexpr int iconGap = 8;
constexpr int textSize = 14;
constexpr int minimumInnerWidth = 40;

} // namespace

CorSearchBar::CorSearchBar(QString lang, std::function<void()> onTap, QString placeholderKey,
                           QWidget* parent)
    : QWidget(parent), m_lang(std::move(lang)), m_onTap(std::move(onTap)),
      m_placeholderKey(std::move(placeholderKey)) {
    setObjectName(QStringLiteral("corSearchBar"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(placeholderText());
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(hoverMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_hover = v.toDouble();
        update();
    });
}

CorSearchBar::~CorSearchBar() = default;

QString CorSearchBar::placeholderText() const {
    const QString key =
        m_placeholderKey.isEmpty() ? QStringLiteral("ui.searchPlaceholder") : m_placeholderKey;
    return i18n::t(key, m_lang);
}

QSize CorSearchBar::sizeHint() const {
    QFont f = font();
    f.setPixelSize(textSize);
    const int text = QFontMetrics(f).horizontalAdvance(placeholderText());
    return {leftSpace + iconSize + iconGap + text + 16, barHeight};
}

QSize CorSearchBar::minimumSizeHint() const {
    return {0, barHeight};
}

void CorSearchBar::setHovered(bool hovered) {
    m_animation->stop();
    m_animation->setStartValue(m_hover);
    m_animation->setEndValue(hovered ? 1.0 : 0.0);
    m_animation->start();
}

void CorSearchBar::enterEvent(QEnterEvent* event) {
    setHovered(true);
    QWidget::enterEvent(event);
}

void CorSearchBar::leaveEvent(QEvent* event) {
    setHovered(false);
    m_pressed = false;
    QWidget::leaveEvent(event);
}

void CorSearchBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CorSearchBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        event->accept();
        if (rect().contains(event->position().toPoint()) && m_onTap) {
            m_onTap();
        }
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void CorSearchBar::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && m_onTap) {
        event->accept();
        m_onTap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CorSearchBar::paintEvent(QPaintEvent*) {
    const AppTheme& theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QColor restFill = theme.isDark ? AppTheme::mix(theme.pageBackground, theme.surface, 0.5)
                                         : AppTheme::mix(theme.pageBackground, theme.divider, 0.4);
    const QColor fill = AppTheme::mix(restFill, theme.surface, m_hover);
    const QColor border =
        AppTheme::mix(theme.divider, AppTheme::withOpacity(theme.primary, 0.5), m_hover);
    const QRectF box = QRectF(rect()).adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2,
                                               -borderWidth / 2);
    const double radius = box.height() / 2;
    QPainterPath pill;
    pill.addRoundedRect(box, radius, radius);
    painter.fillPath(pill, fill);
    painter.setPen(QPen(border, borderWidth));
    painter.drawPath(pill);

    if (width() < minimumInnerWidth) {
        return;
    }
    const QColor textColor = theme.titleText;
    QFont iconFont(material_icon::fontFamily());
    iconFont.setPixelSize(iconSize);
    painter.setFont(iconFont);
    painter.setPen(AppTheme::withOpacity(textColor, 0.45));
    const QRect iconBox(leftSpace, (height() - iconSize) / 2, iconSize, iconSize);
    painter.drawText(iconBox, Qt::AlignCenter, material_icon::glyphName(QStringLiteral("search")));

    QFont textFont = font();
    textFont.setPixelSize(textSize);
    painter.setFont(textFont);
    // The placeholder reads on the field: at least 4.5:1.
    painter.setPen(theme.readableOn(AppTheme::over(AppTheme::withOpacity(textColor, 0.5), fill),
                                    AppTheme::over(fill, theme.surface)));
    const int textLeft = iconBox.right() + 1 + iconGap;
    const QRect textBox(textLeft, 0, std::max(0, width() - textLeft - leftSpace), height());
    const QString shown =
        painter.fontMetrics().elidedText(placeholderText(), Qt::ElideRight, textBox.width());
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    if (kit::showsFocusRing(this)) {
        kit::paintFocusRing(painter, box, radius, theme);
    }
}

void CorSearchBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        update();
    }
    QWidget::changeEvent(event);
}

void CorSearchBar::focusInEvent(QFocusEvent* event) {
    update();
    QWidget::focusInEvent(event);
}

void CorSearchBar::focusOutEvent(QFocusEvent* event) {
    update();
    QWidget::focusOutEvent(event);
}

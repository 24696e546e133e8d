#include "ui/widgets/settings_card.h"

#include "system/providers/theme_provider.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

void drawGlyph(QPainter& painter, const QRectF& box, const QString& iconName, int size,
               const QColor& color) {
    QFont font(material_icon::fontFamily());
    font.setPixelSize(size);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, material_icon::glyphName(iconName));
}

} // namespace

// ---- SettingsCard ----

SettingsCard::SettingsCard(StateContainer& container, QList<QWidget*> children, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("settingsCard"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(inset, inset, inset, inset);
    m_column->setSpacing(0);
    m_column->setAlignment(Qt::AlignTop);
    for (QWidget* child : children) {
        addWidget(child);
    }
    connect(&container.get(themeProvider), &StateHolderBase::changed, this,
            qOverload<>(&QWidget::update));
}

void SettingsCard::addWidget(QWidget* child) {
    m_column->addWidget(child);
}

void SettingsCard::addSpacing(int pixels) {
    m_column->addSpacing(pixels);
}

void SettingsCard::setClickable(bool clickable) {
    m_clickable = clickable;
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setAttribute(Qt::WA_Hover, clickable);
    update();
}

QColor SettingsCard::fillColor(bool dark) {
    return dark ? AppTheme::dark().surfaceContainerHighest : AppTheme::light().surface;
}

void SettingsCard::paintEvent(QPaintEvent*) {
    const AppTheme& theme = AppTheme::of(m_container);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    painter.fillPath(path, fillColor(theme.isDark));
    if (m_clickable && (m_hovered || m_pressed)) {
        painter.fillPath(path, AppTheme::withOpacity(theme.onSurface, m_pressed ? 0.08 : 0.04));
    }
    painter.setPen(QPen(AppTheme::withOpacity(theme.divider, 0.40), 1));
    painter.drawPath(path);
}

void SettingsCard::mousePressEvent(QMouseEvent* event) {
    if (m_clickable && event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void SettingsCard::mouseReleaseEvent(QMouseEvent* event) {
    if (m_clickable && event->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        update();
        event->accept();
        if (rect().contains(event->position().toPoint())) {
            Q_EMIT clicked();
        }
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void SettingsCard::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void SettingsCard::leaveEvent(QEvent* event) {
    m_hovered = false;
    m_pressed = false;
    update();
    QWidget::leaveEvent(event);
}

// ---- AccentIcon ----

AccentIcon::AccentIcon(StateContainer& container, QString iconName, QColor accent,
                       QString badgeIcon, QWidget* parent)
    : QWidget(parent), m_container(container), m_iconName(std::move(iconName)),
      m_accent(std::move(accent)), m_badgeIcon(std::move(badgeIcon)) {
    setObjectName(QStringLiteral("accentIcon"));
    const int extra = m_badgeIcon.isEmpty() ? 0 : badgeOverhang;
    setFixedSize(tileSize + extra, tileSize + 2 * extra);
    connect(&container.get(themeProvider), &StateHolderBase::changed, this,
            qOverload<>(&QWidget::update));
}

QRect AccentIcon::tileRect() const {
    const int extra = m_badgeIcon.isEmpty() ? 0 : badgeOverhang;
    return {0, extra, tileSize, tileSize};
}

void AccentIcon::paintEvent(QPaintEvent*) {
    const bool dark = AppTheme::of(m_container).isDark;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile = QRectF(tileRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(tile, 10, 10);
    QLinearGradient fill(tile.topLeft(), tile.bottomRight());
    fill.setColorAt(0, AppTheme::withOpacity(m_accent, dark ? 0.30 : 0.18));
    fill.setColorAt(1, AppTheme::withOpacity(m_accent, dark ? 0.12 : 0.06));
    painter.fillPath(path, fill);
    painter.setPen(QPen(AppTheme::withOpacity(m_accent, 0.36), 1));
    painter.drawPath(path);
    drawGlyph(painter, QRectF(tileRect()), m_iconName, 17, m_accent);
    if (!m_badgeIcon.isEmpty()) {
        const QRect t = tileRect();
        const QRectF badge(t.right() + 1 + badgeOverhang - 13, t.top() - badgeOverhang, 13, 13);
        drawGlyph(painter, badge, m_badgeIcon, 13, m_accent);
    }
}

// ---- CardHeader ----

CardHeader::CardHeader(StateContainer& container, QString iconName, QColor accent, QString title,
                       QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("cardHeader"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_icon = new AccentIcon(container, std::move(iconName), accent, {}, this);
    row->addWidget(m_icon);
    row->addSpacing(10);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("cardHeaderTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_title->setText(title);
    QFont font = m_title->font();
    font.setPixelSize(14);
    font.setWeight(QFont::Bold);
    m_title->setFont(font);
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, accent);
    m_title->setPalette(palette);
    row->addWidget(m_title, 1);
}

QString CardHeader::title() const {
    return m_title->text();
}

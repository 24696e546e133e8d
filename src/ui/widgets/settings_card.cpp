/*
 * Draws framed cards, tinted icon tiles and card headings. The flag m_clickable decides whether a
 * card acts as a button: setClickable switches cursor, focus and hover along with it, and the
 * press, release, key and paint handlers read it to hand over to ClickableCard or stay passive. A
 * heading adjusts its title colour to the card's fill, so a change in fillColor affects both the
 * card and the text on it.
 */
#include "ui/widgets/settings_card.h"

#include "ui/kit/text_label.h"
#include "ui/theme/app_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

// ---- SettingsCard ----

SettingsCard::SettingsCard(QList<QWidget*> children, QWidget* parent)
    : ClickableCard(&SettingsCard::lookFor, parent) {
    setObjectName(QStringLiteral("settingsCard"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    column()->setContentsMargins(inset, inset, inset, inset);
    column()->setSpacing(0);
    column()->setAlignment(Qt::AlignTop);
    // Sets cursor, focus policy and hover to the passive state; the field's initial false alone
    // would not touch them.
    setClickable(false);
    for (QWidget* child : children) {
        addWidget(child);
    }
}

// Static, because its address goes to the ClickableCard constructor, before the SettingsCard part
// of the object exists.
CardLook SettingsCard::lookFor(const AppTheme& theme) {
    CardLook look;
    look.fill = fillColor(theme.isDark);
    // The dark card stands out from the page by a lighter border.
    look.border = theme.isDark ? theme.divider : AppTheme::withOpacity(theme.divider, 0.40);
    look.radius = radius;
    return look;
}

void SettingsCard::addWidget(QWidget* child) {
    column()->addWidget(child);
}

void SettingsCard::addSpacing(int pixels) {
    column()->addSpacing(pixels);
}

void SettingsCard::setClickable(bool clickable) {
    m_clickable = clickable;
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(clickable ? Qt::TabFocus : Qt::NoFocus);
    // With this attribute Qt repaints the widget when the pointer enters or leaves. The update
    // that follows is needed because paintEvent picks its branch by the flag.
    setAttribute(Qt::WA_Hover, clickable);
    update();
}

QColor SettingsCard::fillColor(bool dark) {
    // The dark page is the highest surface container itself: the card takes the surface
    // colour, so that it stands out from the page.
    return dark ? AppTheme::dark().surface : AppTheme::light().surface;
}

void SettingsCard::mousePressEvent(QMouseEvent* event) {
    if (!m_clickable) {
        // An ignored event goes on to the parent widget, so a passive card does not swallow it.
        // Release and keys follow the same rule.
        event->ignore();
        return;
    }
    ClickableCard::mousePressEvent(event);
}

void SettingsCard::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_clickable) {
        event->ignore();
        return;
    }
    ClickableCard::mouseReleaseEvent(event);
}

void SettingsCard::keyPressEvent(QKeyEvent* event) {
    if (!m_clickable) {
        event->ignore();
        return;
    }
    ClickableCard::keyPressEvent(event);
}

void SettingsCard::paintEvent(QPaintEvent* event) {
    if (m_clickable) {
        ClickableCard::paintEvent(event);
        return;
    }
    QPainter painter(this);
    paintCard(painter, QRectF(rect()), look());
}

// ---- AccentIcon ----

namespace {
IconTileLook accentLook(const QString& badgeIcon) {
    IconTileLook look;
    look.side = AccentIcon::tileSize;
    look.iconSize = 17;
    look.radius = 10;
    look.lightTint = 0.18;
    look.darkTint = 0.30;
    look.gradient = true;
    look.border = true;
    look.badgeIcon = badgeIcon;
    return look;
}
} // namespace

AccentIcon::AccentIcon(QString iconName, QColor accent, QString badgeIcon, QWidget* parent)
    : IconTile(std::move(iconName), std::move(accent), accentLook(badgeIcon), parent) {
    setObjectName(QStringLiteral("accentIcon"));
}

QRect AccentIcon::tileRect() const {
    // With a badge the tile moves down to (0, 3, 34, 34), which leaves room for the overhang above
    // it; without one it starts at (0, 0).
    const int extra = badgeIcon().isEmpty() ? 0 : badgeOverhang;
    return {0, extra, tileSize, tileSize};
}

// ---- CardHeader ----

CardHeader::CardHeader(QString iconName, QColor accent, QString title, QWidget* parent)
    : QWidget(parent), m_accent(std::move(accent)) {
    setObjectName(QStringLiteral("cardHeader"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_icon = new AccentIcon(std::move(iconName), m_accent, {}, this);
    row->addWidget(m_icon);
    row->addSpacing(10);
    m_title = makeTextLabel(title, TextStyle{14, QFont::Bold, m_accent}, TextLabel::Wrap::wrapWords,
                            this);
    m_title->setObjectName(QStringLiteral("cardHeaderTitle"));
    row->addWidget(m_title, 1, Qt::AlignVCenter);
    recolor();
}

QString CardHeader::title() const {
    return m_title->text();
}

void CardHeader::recolor() {
    const AppTheme& theme = AppTheme::of(this);
    // Starts from the stored accent on each palette change, so that one theme's adjustment is
    // never the input of the next.
    m_title->setColor(theme.readableOn(m_accent, SettingsCard::fillColor(theme.isDark)));
}

void CardHeader::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        recolor();
    }
    QWidget::changeEvent(event);
}

/*
 * Lays a borderless line edit, an icon and a clear button over a pill that paintEvent() draws
 * itself. The edit's background is transparent, so the painted fill shows through it. What the
 * user types goes from the edit through the constructor's connections to queryEdited. Focus
 * belongs to the inner edit, so an event filter on it triggers the repaint between the resting and
 * the focused look. Colours come from the theme, set by restyle() for the children and read at
 * each paint for the pill.
 */
#include "ui/screens/market_search_field.h"

#include "ui/theme/app_theme.h"
#include "ui/widgets/material_icon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace {
constexpr double borderWidth = 1.5;
} // namespace

MarketSearchField::MarketSearchField(const QString& placeholder, const QString& text,
                                     QWidget* parent)
    : QWidget(parent) {
    // The widget is taller than the pill to leave room for the glow: 38 + 2 * 3 = 44 pixels. The
    // layout margins start with the same glowSpread, so the children stay inside the pill.
    setFixedHeight(barHeight + 2 * glowSpread);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(glowSpread + 16, glowSpread, glowSpread + 10, glowSpread);
    row->setSpacing(8);
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("searchIcon"));
    row->addWidget(icon);
    m_edit = new QLineEdit(text);
    m_edit->setObjectName(QStringLiteral("searchEdit"));
    m_edit->setPlaceholderText(placeholder);
    m_edit->setFrame(false);
    m_edit->setClearButtonEnabled(false);
    m_edit->installEventFilter(this);
    row->addWidget(m_edit, 1);
    m_clear = new QToolButton;
    m_clear->setObjectName(QStringLiteral("searchClear"));
    m_clear->setAutoRaise(true);
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->setFocusPolicy(Qt::NoFocus);
    m_clear->setVisible(!text.isEmpty());
    row->addWidget(m_clear);
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString& edited) {
        m_clear->setVisible(!edited.isEmpty());
        Q_EMIT queryEdited(edited);
    });
    connect(m_clear, &QToolButton::clicked, this, [this] {
        // clear() does not fire textEdited, so the button has to be hidden and the signal sent by
        // hand here.
        m_edit->clear();
        m_clear->setVisible(false);
        Q_EMIT queryEdited(QString());
    });
    restyle();
}

QString MarketSearchField::placeholderText() const {
    return m_edit->placeholderText();
}

void MarketSearchField::restyle() {
    const AppTheme& theme = AppTheme::of(this);
    const QColor text = theme.titleText;
    // The icon label is not kept in a member. This name must stay the one given in the
    // constructor, as the result is used without a check.
    findChild<QLabel*>(QStringLiteral("searchIcon"))
        ->setPixmap(
            material_icon::icon(QStringLiteral("search"), 18, AppTheme::withOpacity(text, 0.45))
                .pixmap(18, 18));
    m_clear->setIcon(
        material_icon::icon(QStringLiteral("close"), 16, AppTheme::withOpacity(text, 0.5)));
    QFont font = AppTheme::fontWithPixelSize(AppTheme::baseFont(), 14);
    m_edit->setFont(font);
    m_edit->setStyleSheet(
        QStringLiteral(
            "QLineEdit { background: transparent; border: none; padding: 0; color: %1; }")
            .arg(text.name(QColor::HexArgb)));
    // The placeholder has a palette role of its own. The palette is set on the edit, not on this
    // widget, so it sends no PaletteChange back here and restyle() does not start itself again.
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::PlaceholderText, AppTheme::withOpacity(text, 0.5));
    m_edit->setPalette(palette);
}

void MarketSearchField::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        restyle();
    }
}

bool MarketSearchField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        update();
    }
    // The event is passed on, so the edit still handles its own focus change.
    return QWidget::eventFilter(watched, event);
}

void MarketSearchField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme& theme = AppTheme::of(this);
    const bool focused = m_edit->hasFocus();
    const QRectF pillBox =
        QRectF(rect()).adjusted(glowSpread, glowSpread, -glowSpread, -glowSpread);
    if (focused) {
        const QColor glow = QColor::fromRgba(theme.isDark ? 0xFF1A2A4A : 0xFFEBF4FF);
        QPainterPath glowPath;
        // The glow fills the whole widget; the pill painted over it leaves a ring of 3 pixels
        // around the edge.
        const QRectF glowBox = QRectF(rect());
        glowPath.addRoundedRect(glowBox, glowBox.height() / 2, glowBox.height() / 2);
        painter.fillPath(glowPath, glow);
    }
    // The pen is centred on the path, so the box shrinks by half its width, 0.75 on each side, to
    // keep the border within the 38 pixels.
    const QRectF box =
        pillBox.adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
    QPainterPath pill;
    pill.addRoundedRect(box, box.height() / 2, box.height() / 2);
    const QColor rest = QColor::fromRgba(theme.isDark ? 0xFF1A1D27 : 0xFFE2E8F0);
    painter.fillPath(pill, focused ? theme.surface : rest);
    painter.setPen(QPen(focused ? theme.primary : theme.divider, borderWidth));
    painter.drawPath(pill);
}

/*
 * Lays out one toolbar row of leading area, spacer, title area, stretch and actions, with an
 * optional strip below, and keeps the row's content inside a centred column. The constructor
 * builds the parts once; relayout then adjusts only widths, margins, the spacer and visibility. It
 * runs on resize, on show and when the back button is switched, and returns early if the inset and
 * back state it last applied still hold. Those two remembered values also feed minimumSizeHint,
 * and painting is independent of them.
 */
#include "ui/widgets/cor_app_bar.h"

#include "ui/kit/painters.h"
#include "ui/kit/plain_text.h"
#include "ui/kit/round_icon_button.h"
#include "ui/kit/tap_button.h"

#include "ui/kit/material_icon.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/cor_logo.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int leadingWidth = 56;
constexpr int standardTitleSpacing = 16;

// A one-line title that shortens itself with "…" instead of pushing the actions away.
class AppBarTitle : public QWidget {
public:
    explicit AppBarTitle(QString text) : m_text(std::move(text)) {
        setObjectName(QStringLiteral("appBarTitle"));
        setAccessibleName(m_text);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    QString text() const { return m_text; }
    QSize sizeHint() const override {
        const QFontMetrics metrics(titleFont());
        return {metrics.horizontalAdvance(m_text) + 2, metrics.height()};
    }
    // A minimum width of zero lets the row squeeze the title down to nothing, and paintEvent then
    // elides the text to whatever width is left.
    QSize minimumSizeHint() const override { return {0, QFontMetrics(titleFont()).height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppTheme& theme = AppTheme::of(this);
        QPainter painter(this);
        painter.setFont(titleFont());
        painter.setPen(theme.appBarTitle.color);
        const QString shown = painter.fontMetrics().elidedText(m_text, Qt::ElideRight, width());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }

private:
    // Only the font comes from the light theme here; the colour is read from the current theme in
    // paintEvent. Both size hints and the painting use this one font, so measured and drawn widths
    // agree.
    QFont titleFont() const { return AppTheme::light().appBarTitle.font(font()); }
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::PaletteChange) {
            update();
        }
        QWidget::changeEvent(event);
    }

    QString m_text;
};

// The standard back button of the bar: the arrow in the bar's text colour, a faint round
// backdrop under the pointer, the focus ring for the keyboard.
// The preferred height of the strip under the bar: its size hint, else its minimum height.
int bottomHeight(const QWidget* bottom) {
    const int hint = bottom->sizeHint().height();
    // A plain widget without a layout reports a hint of -1, and then the minimum height alone
    // counts. A hint of 40 with a minimum of 48 gives 48.
    return hint >= 0 ? std::max(hint, bottom->minimumHeight()) : bottom->minimumHeight();
}

} // namespace

QWidget* CorAppBar::makeTitle(const QString& text) {
    return new AppBarTitle(text);
}

int CorAppBar::insetForWidth(int width) {
    // A 1400-pixel bar gets 100 on each side. The division drops an odd pixel, so 1201 still gives
    // 0.
    return width > contentMaxWidth ? (width - contentMaxWidth) / 2 : 0;
}

CorAppBar::CorAppBar(QWidget* title, Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("corAppBar"));
    setAttribute(Qt::WA_StyledBackground, false);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_toolbar = new QWidget(this);
    m_toolbar->setFixedHeight(toolbarHeight);
    m_row = new QHBoxLayout(m_toolbar);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    column->addWidget(m_toolbar);

    m_leadingArea = new QWidget(m_toolbar);
    m_leadingArea->setObjectName(QStringLiteral("appBarLeading"));
    m_leadingLayout = new QHBoxLayout(m_leadingArea);
    m_leadingLayout->setContentsMargins(0, 0, 0, 0);
    m_leadingLayout->setSpacing(0);
    // A leading view from the options replaces the back button altogether: m_backButton then stays
    // null, and relayout checks for that.
    if (m_options.leading) {
        m_leadingLayout->addWidget(m_options.leading, 0, Qt::AlignCenter);
    } else {
        auto* back = new RoundIconButton(QStringLiteral("arrow_back"), QStringLiteral("Back"),
                                         &AppTheme::appBarForeground);
        back->setObjectName(QStringLiteral("appBarBack"));
        back->setSide(48, 24);
        connect(back, &QAbstractButton::clicked, this, &CorAppBar::backRequested);
        m_backButton = back;
        m_leadingLayout->addWidget(back, 0, Qt::AlignCenter);
    }
    m_row->addWidget(m_leadingArea);

    m_titleArea = new QWidget(m_toolbar);
    m_titleArea->setObjectName(QStringLiteral("appBarTitleArea"));
    auto* titleRow = new QHBoxLayout(m_titleArea);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(8);
    titleRow->addWidget(new CorLogoIcon(logoSize, m_titleArea));
    if (title) {
        title->setParent(m_titleArea);
        titleRow->addWidget(title, 1);
    }
    // Maximum keeps the title area from growing past its size hint, so the stretch after it takes
    // the spare room and pushes the actions to the right edge.
    m_titleArea->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    m_row->addWidget(m_titleArea, 0);
    m_row->addStretch(1);

    m_actionsArea = new QWidget(m_toolbar);
    m_actionsArea->setObjectName(QStringLiteral("appBarActions"));
    auto* actionsRow = new QHBoxLayout(m_actionsArea);
    actionsRow->setContentsMargins(0, 0, 0, 0);
    actionsRow->setSpacing(0);
    for (QWidget* action : m_options.actions) {
        actionsRow->addWidget(action, 0, Qt::AlignVCenter);
    }
    // An empty widget after the last action. relayout widens it to the inset, which holds the
    // actions inside the column on the right as the leading area does on the left.
    m_trailingGap = new QWidget(m_actionsArea);
    m_trailingGap->setObjectName(QStringLiteral("appBarTrailingGap"));
    m_trailingGap->setFixedWidth(0);
    actionsRow->addWidget(m_trailingGap);
    m_row->addWidget(m_actionsArea);

    if (m_options.bottom) {
        m_options.bottom->setParent(this);
        m_options.bottom->setFixedHeight(bottomHeight(m_options.bottom));
        column->addWidget(m_options.bottom);
    }
    setFixedHeight(preferredHeight());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // The remembered inset starts at -1, a value insetForWidth does not return for a real width,
    // so this first call cannot be skipped.
    relayout();
}

int CorAppBar::preferredHeight() const {
    return toolbarHeight + (m_options.bottom ? bottomHeight(m_options.bottom) : 0);
}

QSize CorAppBar::sizeHint() const {
    return {QWIDGETSIZE_MAX, preferredHeight()};
}

QSize CorAppBar::minimumSizeHint() const {
    // With an inset a the row holds 2a more than without one, less the standard title spacing
    // that the inset stands in for (see relayout).
    const int a = std::max(0, m_appliedInset);
    // At a width of 1400 the inset is 100 and the surplus 2 * 100 - 16 = 184. With a back button
    // the fixed parts take 156 + 0 + 100 = 256 then, against 56 + 16 = 72 without an inset, which
    // is the same 184. The max above covers the -1 held before the first layout.
    const int surplus = a > 0 ? 2 * a - standardTitleSpacing : 0;
    return QWidget::minimumSizeHint() - QSize(surplus, 0);
}

bool CorAppBar::showsBackButton() const {
    return !m_options.leading && m_backVisible;
}

void CorAppBar::setBackVisible(bool visible) {
    if (visible == m_backVisible) {
        return;
    }
    m_backVisible = visible;
    // Forgetting the applied state makes relayout run in full even though the width is unchanged.
    m_appliedBack = -1;
    relayout();
}

void CorAppBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        update();
    }
    QWidget::changeEvent(event);
}

void CorAppBar::relayout() {
    const int a = insetForWidth(width());
    const bool back = showsBackButton();
    if (a == m_appliedInset && int(back) == m_appliedBack) {
        return;
    }
    m_appliedInset = a;
    m_appliedBack = int(back);
    const bool hasLeading = m_options.leading || back;
    if (m_backButton) {
        m_backButton->setVisible(back);
    }
    m_leadingArea->setVisible(hasLeading);
    // The area grows by the inset and its left margin takes up the same amount, so the button
    // stays centred in a 56-pixel slot at the column's edge.
    m_leadingArea->setFixedWidth(leadingWidth + a);
    m_leadingLayout->setContentsMargins(a, 0, 0, 0);
    // At width 1400 the title area starts at 156 after a leading area, or at 100 without one,
    // because a hidden area gives up its inset too. At width 1000 it starts at 72 or 16.
    int titleStart = 0;
    if (a > 0) {
        titleStart = hasLeading ? 0 : a;
    } else {
        titleStart = standardTitleSpacing;
    }
    // The title row follows the leading area (or the bar's edge) after titleStart pixels.
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    // The spacer of the previous run is taken out first, or the gaps would add up with each
    // relayout. On the first run the item before the title is the leading area, which is no spacer
    // and stays. removeItem hands the item back to the caller, hence the delete.
    const int titleIndex = m_row->indexOf(m_titleArea);
    if (QLayoutItem* previous = titleIndex > 0 ? m_row->itemAt(titleIndex - 1) : nullptr;
        previous && previous->spacerItem()) {
        m_row->removeItem(previous);
        delete previous;
    }
    // The index is looked up again because removing the old spacer has moved the title area one
    // place to the left.
    m_row->insertSpacing(m_row->indexOf(m_titleArea), titleStart);
    m_trailingGap->setFixedWidth(a);
    update();
}

void CorAppBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void CorAppBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Clears the remembered state so that the visibility and widths are applied afresh on show,
    // even if nothing changed since the last run.
    m_appliedBack = -1;
    relayout();
}

void CorAppBar::paintEvent(QPaintEvent*) {
    const AppTheme& theme = AppTheme::of(this);
    QPainter painter(this);
    painter.fillRect(rect(), m_options.backgroundColor.value_or(theme.appBarBackground));
    if (m_options.elevation > 0) {
        const QColor shadow = m_options.shadowColor.value_or(AppTheme::shadow());
        // One-pixel rows fade upwards from the bottom edge: an elevation of 3 paints opacities
        // 0.08, 0.04 and about 0.027. The fraction is cut off, so 0.5 paints no shadow.
        for (int i = 0; i < int(m_options.elevation); ++i) {
            painter.fillRect(QRect(0, height() - 1 - i, width(), 1),
                             AppTheme::withOpacity(shadow, 0.08 / (i + 1)));
        }
    }
}

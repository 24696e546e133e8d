/*
 * Shows a row of navigation buttons, marks the one whose path equals the current path, and reports
 * a tap on another one through destinationChosen. The destinations and language are the source
 * data; rebuild turns them into fresh buttons whenever either is set. An item's selected state is
 * fixed when it is made, and the bar does not move the mark itself after a tap. The query methods
 * read either the stored destinations or the built items, which rebuild keeps in the same order.
 */
#include "ui/widgets/cor_bottom_nav.h"

#include "core/data/l10n/i18n.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/plain_text.h"
#include "ui/kit/tap_button.h"
#include "ui/theme/app_theme.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVariantAnimation>

namespace {

struct BottomNavItemData {
    QString shortLabel;
    QString longLabel;
    QString icon;
    QString selectedIcon;

    // The short label, or the long one when the short label's lookup came back as its key.
    QString resolvedLabel() const {
        // A missing translation comes back as its own key, so a text such as "ui.navHome" is taken
        // as not found and the long label is shown.
        return shortLabel.startsWith(QLatin1String("ui.nav")) ? longLabel : shortLabel;
    }
};

constexpr int pillAnimationMs = 180;

// One button of the bar, painted by hand: a rounded pill with the icon, and up to two lines of
// label beneath it.
class BottomNavItem : public TapButton {
public:
    BottomNavItem(BottomNavItemData data, bool selected, QWidget* parent)
        : TapButton(parent), m_data(std::move(data)), m_selected(selected),
          m_pill(selected ? 1.0 : 0.0) {
        // Labels may hold a line break for the painted form; the button text, tooltip and
        // accessible name need it as a space.
        const QString oneLine = m_data.resolvedLabel().replace(QLatin1Char('\n'), QLatin1Char(' '));
        kit::setButtonText(this, oneLine);
        kit::setToolTip(this, oneLine);
        setAccessibleName(oneLine);
        setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        m_animation = new QVariantAnimation(this);
        m_animation->setDuration(pillAnimationMs);
        m_animation->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_pill = v.toDouble();
            update();
        });
    }

    const BottomNavItemData& data() const { return m_data; }
    bool isSelectedItem() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppTheme& theme = AppTheme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);

        QFont labelFont = AppTheme::fontWithPixelSize(font(), 10.5);
        labelFont.setWeight(m_selected ? QFont::ExtraBold : QFont::Bold);
        labelFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.05);
        const QFontMetricsF metrics(labelFont);
        const double lineHeight = 10.5 * 1.05;
        QStringList lines = m_data.resolvedLabel().split(QLatin1Char('\n'));
        // Further lines are dropped and the second gets the ellipsis: a label of lines A, B and C
        // is painted as "A" and "B…".
        if (lines.size() > 2) {
            lines = lines.mid(0, 2);
            lines[1] += QStringLiteral("…");
        }
        const double pillHeight = 28;
        // Pill, a gap of 2 and the text lines are centred as one block: 41.025 pixels high with
        // one line, 52.05 with two. A two-line label therefore places its icon higher than a
        // one-line neighbour does.
        const double block = pillHeight + 2 + lineHeight * lines.size();
        double y = (height() - block) / 2.0;

        // m_pill runs from 0 to 1 and sets both width and opacity: 0 gives 34 pixels and no fill,
        // 1 gives 48 pixels at opacity 0.14. The icon is centred in this rectangle even when it is
        // not filled.
        const double pillWidth = 34 + (48 - 34) * m_pill;
        const QRectF pill((width() - pillWidth) / 2.0, y, pillWidth, pillHeight);
        if (m_pill > 0) {
            QPainterPath path;
            path.addRoundedRect(pill, pillHeight / 2, pillHeight / 2);
            painter.fillPath(path, AppTheme::withOpacity(theme.primary, 0.14 * m_pill));
        }
        QFont iconFont(material_icon::fontFamily());
        iconFont.setPixelSize(m_selected ? 21 : 20);
        painter.setFont(iconFont);
        painter.setPen(m_selected ? theme.primary : AppTheme::withOpacity(theme.onSurface, 0.58));
        // The icon font turns a glyph's name into its picture, so the icon is drawn as text.
        painter.drawText(pill, Qt::AlignCenter,
                         material_icon::glyphName(m_selected ? m_data.selectedIcon : m_data.icon));

        y += pillHeight + 2;
        painter.setFont(labelFont);
        painter.setPen(m_selected ? theme.primary : AppTheme::withOpacity(theme.onSurface, 0.70));
        for (const QString& line : lines) {
            // Each line is cut to the same width as the rectangle it is drawn in, which leaves 2
            // pixels free on either side.
            const QString shown = metrics.elidedText(line, Qt::ElideRight, width() - 4);
            painter.drawText(QRectF(2, y, width() - 4, lineHeight),
                             Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, shown);
            y += lineHeight;
        }
        paintFocus(painter, QRectF(rect()).adjusted(3, 3, -3, -3), 12);
    }

private:
    BottomNavItemData m_data;
    bool m_selected;
    double m_pill;
    QVariantAnimation* m_animation = nullptr;
};

} // namespace

CorBottomNav::CorBottomNav(QList<NavDestination> destinations, QString currentPath, QString lang,
                           QWidget* parent)
    : QWidget(parent), m_currentPath(std::move(currentPath)), m_lang(std::move(lang)),
      m_shown(std::move(destinations)) {
    setObjectName(QStringLiteral("corBottomNav"));
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The layout must be in place before rebuild, which adds the items to it. Its top margin of 1
    // keeps them clear of the border line.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 1, 0, 0);
    row->setSpacing(0);
    rebuild();
}

void CorBottomNav::setLang(const QString& lang) {
    if (lang != m_lang) {
        m_lang = lang;
        rebuild();
    }
}

void CorBottomNav::setDestinations(const QList<NavDestination>& destinations) {
    // The current path stays as it was, so the mark follows it to its new position, or vanishes if
    // the new list lacks it.
    m_shown = destinations;
    rebuild();
}

void CorBottomNav::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        update();
    }
    QWidget::changeEvent(event);
}

void CorBottomNav::rebuild() {
    for (QWidget* item : m_items) {
        // Deleting a widget also takes it out of the layout, so the new items start from an empty
        // row.
        delete item;
    }
    m_items.clear();
    // Stays -1 when no destination has the current path, and no item is marked then. If a path
    // occurs twice, the first one is marked.
    int selected = -1;
    for (qsizetype i = 0; i < m_shown.size(); ++i) {
        if (m_shown[i].path == m_currentPath) {
            selected = int(i);
            break;
        }
    }
    for (qsizetype i = 0; i < m_shown.size(); ++i) {
        const NavDestination& row = m_shown[i];
        BottomNavItemData itemData;
        itemData.shortLabel = i18n::t(row.navLabelKey, m_lang);
        // The Turkish label is the starting value and stays for "tr". For another language the
        // translation replaces it, unless the lookup returned the key itself, so a missing
        // translation shows Turkish words and not a raw key.
        itemData.longLabel = row.trLabel;
        if (m_lang != QLatin1String("tr")) {
            const QString looked = i18n::t(row.labelKey, m_lang);
            if (looked != row.labelKey) {
                itemData.longLabel = looked;
            }
        }
        itemData.icon = row.icon;
        itemData.selectedIcon = row.selectedIcon;
        auto* item = new BottomNavItem(itemData, i == selected, this);
        item->setObjectName(QStringLiteral("navItem:") + row.path);
        // The path is copied for the handler, since `row` refers into m_shown and that list can be
        // replaced while the handler lives on.
        const QString path = row.path;
        const bool isCurrent = i == selected;
        connect(item, &QAbstractButton::clicked, this, [this, path, isCurrent] {
            // A tap on the current destination is swallowed, so listeners hear only of a change.
            if (!isCurrent) {
                Q_EMIT destinationChosen(path);
            }
        });
        layout()->addWidget(item);
        m_items.append(item);
    }
}

QStringList CorBottomNav::itemPaths() const {
    QStringList paths;
    for (const NavDestination& row : m_shown) {
        paths.append(row.path);
    }
    return paths;
}

QStringList CorBottomNav::itemLabels() const {
    QStringList labels;
    for (QWidget* item : m_items) {
        // The cast holds because rebuild is the one place that fills m_items, and it adds nothing
        // but BottomNavItem objects.
        labels.append(static_cast<BottomNavItem*>(item)->data().resolvedLabel());
    }
    return labels;
}

QStringList CorBottomNav::itemTooltips() const {
    QStringList tips;
    for (QWidget* item : m_items) {
        tips.append(item->toolTip());
    }
    return tips;
}

int CorBottomNav::selectedIndex() const {
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (static_cast<BottomNavItem*>(m_items[i])->isSelectedItem()) {
            return int(i);
        }
    }
    return -1;
}

QWidget* CorBottomNav::itemAt(int index) const {
    // An index outside the row, such as the -1 of selectedIndex, gives null.
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

void CorBottomNav::paintEvent(QPaintEvent*) {
    const AppTheme& theme = AppTheme::of(this);
    QPainter painter(this);
    painter.fillRect(rect(), theme.surface);
    // An upward shadow cannot leave the bar; a faint band under the top border stands for it.
    painter.fillRect(QRectF(0, 0.5, width(), 2), AppTheme::shadow(theme.isDark ? 40 : 8));
    // Drawn last so that the border lies over the background and the shadow band.
    painter.fillRect(QRectF(0, 0, width(), 0.5), AppTheme::withOpacity(theme.divider, 0.80));
}

/*
 * Builds a wrapping strip of chips for the chosen tags and, below it, a box of tag groups that
 * grows and shrinks when opened and closed. A click calls one of the owner's callbacks and leaves
 * the state here alone; the look follows once the owner answers with setSelection or setOpen.
 * setSelection hands the tags to the group chips and the toggle, then has rebuildBar make the
 * removable chips afresh. setOpen updates the toggle and starts animatePanel, which drives the
 * share of its full height that PanelBox reports to the layouts. The group chips are made once, in
 * the constructor.
 */
#include "ui/widgets/drug_filter_panel.h"

#include "core/data/l10n/i18n.h"
#include "core/services/drug_list_view.h"
#include "ui/kit/action_button.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/plain_text.h"
#include "ui/kit/round_icon_button.h"
#include "ui/kit/tap_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/transparent_scroll_area.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/cor_choice_chip.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

// Height shared by the toggle, the removable chips and the clear button, so that the items of a
// row line up.
constexpr int chipHeight = 32;
// Between the chips of the bar, side by side and row above row.
constexpr int barGap = 8;

// The chip that opens and closes the panel: a tune icon, "Filter", the count of selected tags
// in a small badge, and an arrow that points up while the panel is open.
class FilterToggleChip : public TapButton {
public:
    FilterToggleChip(QString label, int count, bool open, QWidget* parent)
        : TapButton(parent), m_count(count), m_open(open) {
        // m_filled starts at its final value below, so a panel built with tags already selected
        // shows the filled look at once; the fade runs only from setState.
        setObjectName(QStringLiteral("drugFilterToggle"));
        kit::setButtonText(this, label);
        setAccessibleName(label);
        setFixedHeight(chipHeight);
        m_look = new QVariantAnimation(this);
        m_look->setDuration(180);
        connect(m_look, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_filled = v.toDouble();
            update();
        });
        m_filled = count > 0 ? 1.0 : 0.0;
    }

    int count() const { return m_count; }
    // Takes the count and the open state together, since both change the look. The fade starts
    // from the present m_filled, so a call in the middle of a fade carries on from the colour on
    // screen instead of jumping. The badge appears or vanishes at once, which changes the width;
    // hence updateGeometry. The last update() repaints the arrow even when the fill stays as it
    // is.
    void setState(int count, bool open) {
        m_count = count;
        m_open = open;
        m_look->stop();
        m_look->setStartValue(m_filled);
        m_look->setEndValue(count > 0 ? 1.0 : 0.0);
        m_look->start();
        updateGeometry();
        update();
    }

    // Adds up the same steps that paintEvent walks with x, so the two must change together. With a
    // label 50 px wide and no tags the width is 12+18+6+50+6+18+10 = 120; three tags add a badge
    // of 18 and a gap of 6, giving 144.
    QSize sizeHint() const override {
        QFont f = labelFont();
        const int text = QFontMetrics(f).horizontalAdvance(text_());
        const int badge = m_count > 0 ? badgeWidth() + 6 : 0;
        return {12 + 18 + 6 + text + 6 + badge + 18 + 10, chipHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppTheme& theme = AppTheme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset by half of the 1.5 px pen, so that the outline falls wholly inside the widget and
        // is not clipped.
        const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        QPainterPath pill;
        pill.addRoundedRect(box, box.height() / 2, box.height() / 2);
        // The look without tags: a light tint while open, the plain surface while closed. m_filled
        // then blends fill, border and ink together towards the selected look, so the text keeps
        // pace with the background.
        const QColor rest = m_open ? AppTheme::withOpacity(theme.primary, 0.12) : theme.surface;
        const QColor fill = AppTheme::mix(rest, theme.primary, m_filled);
        painter.fillPath(pill, fill);
        const QColor border =
            AppTheme::mix(AppTheme::withOpacity(theme.divider, 0.9), theme.primary, m_filled);
        painter.setPen(QPen(border, 1.5));
        painter.drawPath(pill);
        const QColor ink =
            AppTheme::mix(m_open ? theme.primary : theme.titleText, theme.onPrimary, m_filled);

        QFont iconFont(material_icon::fontFamily());
        iconFont.setPixelSize(18);
        painter.setFont(iconFont);
        painter.setPen(ink);
        // x runs from left to right over the parts. For a 50 px label and a count of 3 the icon
        // stands at 12, the label at 36, the badge at 92 and the arrow at 116, which ends at 134
        // and leaves the 10 px of right margin counted in sizeHint.
        int x = 12;
        painter.drawText(QRect(x, 0, 18, height()), Qt::AlignCenter,
                         material_icon::glyphName(QStringLiteral("tune")));
        x += 18 + 6;
        painter.setFont(labelFont());
        const int textWidth = painter.fontMetrics().horizontalAdvance(text_());
        painter.drawText(QRect(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter,
                         text_());
        x += textWidth + 6;
        if (m_count > 0) {
            const QRectF badge(x, (height() - 18) / 2.0, badgeWidth(), 18);
            QPainterPath badgePath;
            badgePath.addRoundedRect(badge, 9, 9);
            painter.fillPath(badgePath, theme.onPrimary);
            QFont badgeFont = font();
            badgeFont.setPixelSize(11);
            badgeFont.setWeight(QFont::Bold);
            painter.setFont(badgeFont);
            painter.setPen(theme.primary);
            painter.drawText(badge, Qt::AlignCenter, QString::number(m_count));
            x += badgeWidth() + 6;
        }
        painter.setFont(iconFont);
        painter.setPen(ink);
        painter.drawText(QRect(x, 0, 18, height()), Qt::AlignCenter,
                         material_icon::glyphName(m_open ? QStringLiteral("keyboard_arrow_up")
                                                         : QStringLiteral("keyboard_arrow_down")));
        paintFocus(painter, box, box.height() / 2);
    }

private:
    QString text_() const { return text(); }
    // The one font for both measuring in sizeHint and drawing in paintEvent; a difference between
    // them would cut the label or shift the arrow.
    QFont labelFont() const {
        QFont f = font();
        f.setPixelSize(13);
        f.setWeight(QFont::DemiBold);
        return f;
    }
    // With the corner radius of 9 used in paintEvent, 18 px makes a circle for one digit and 24 px
    // a short pill from 10 upwards.
    int badgeWidth() const { return m_count >= 10 ? 24 : 18; }

    int m_count;
    bool m_open;
    // 0 is the look with no tag selected, 1 the look with at least one; values between occur only
    // while m_look runs.
    double m_filled = 0;
    QVariantAnimation* m_look = nullptr;
};

// A selected tag in the bar: its label and a close mark; only the mark reacts.
class ActiveFilterChip : public QWidget {
public:
    ActiveFilterChip(const AppTheme& theme, const QString& label, std::function<void()> remove,
                     QWidget* parent)
        : QWidget(parent) {
        // The remove function is called without a test for an empty one, so it must hold a
        // callable; rebuildBar passes a lambda that tests m_onToggle itself.
        setObjectName(QStringLiteral("drugActiveFilter"));
        setFixedHeight(chipHeight);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 0, 4, 0);
        row->setSpacing(2);
        m_label = new QLabel(this);
        // Set before the text, so that a label is shown literally and never read as markup.
        m_label->setTextFormat(Qt::PlainText);
        m_label->setText(label);
        QFont f = m_label->font();
        f.setPixelSize(12);
        f.setWeight(QFont::DemiBold);
        m_label->setFont(f);
        QPalette palette = m_label->palette();
        palette.setColor(QPalette::WindowText, theme.primary);
        m_label->setPalette(palette);
        row->addWidget(m_label);
        auto* close = new RoundIconButton(QStringLiteral("close"), label, theme.primary, this);
        close->setObjectName(QStringLiteral("drugActiveFilterRemove"));
        // Names the tag as well, because a screen reader would otherwise meet several close
        // buttons that sound alike.
        close->setAccessibleName(QStringLiteral("Remove ") + label);
        close->setSide(24, 14);
        connect(close, &QAbstractButton::clicked, this, [remove] { remove(); });
        row->addWidget(close);
    }
    QString label() const { return m_label->text(); }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppTheme& theme = AppTheme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath pill;
        pill.addRoundedRect(box, box.height() / 2, box.height() / 2);
        painter.fillPath(pill, AppTheme::withOpacity(theme.primary, 0.10));
        painter.setPen(QPen(AppTheme::withOpacity(theme.primary, 0.35), 1));
        painter.drawPath(pill);
    }

private:
    QLabel* m_label = nullptr;
};

TextLabel* groupTitleLabel(const QString& text, const AppTheme& theme, QWidget* parent) {
    auto* label = makeTextLabel(
        text, TextStyle{13, QFont::Bold, AppTheme::withOpacity(theme.titleText, 0.75)},
        TextLabel::Wrap::wrapWords, parent);
    label->setObjectName(QStringLiteral("drugFilterGroupTitle"));
    return label;
}

// The panel's box: the card look behind the scrolling groups, as high as the groups need at its
// width up to the panel's highest, then scrolling. Its height is a height for its width, which
// the layouts around it give it whole; while it opens or closes, the share shown of that height.
class PanelBox : public QWidget {
public:
    // Between the box's edges and the scroll area inside the painted card.
    static constexpr QMargins inset{17, 5, 17, 9};

    explicit PanelBox(QWidget* parent) : QWidget(parent) {
        m_scroll = new TransparentScrollArea(this);
        m_scroll->setObjectName(QStringLiteral("drugFilterPanelScroll"));
        // A bar that is always there takes the same width whether or not the groups overflow, so
        // openHeightForWidth can subtract it without first knowing if scrolling is needed.
        m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }

    QScrollArea* scroll() const { return m_scroll; }

    // The groups, which the box watches: a change of their size makes it measure again.
    void setGroups(QWidget* groups) {
        // The scroll area becomes the owner of groups. Its layout is expected to be filled
        // already, as the constructor of DrugFilterPanel does.
        m_scroll->setWidget(groups);
        // QScrollArea::setWidget turns the automatic background on, which would cover the card
        // painted by paintEvent; so this has to come after it.
        groups->setAutoFillBackground(false);
        groups->installEventFilter(this);
    }

    // The share of the full height shown, 0 to 1.
    void setShown(double shown) {
        // updateGeometry is what makes the surrounding column ask for the height again; a new
        // share alone would move nothing. An unchanged share costs no layout pass.
        if (shown != m_shown) {
            m_shown = shown;
            updateGeometry();
        }
    }

    // The height the open box takes at a width: its groups' height with the inset, at most the
    // panel's highest.
    int openHeightForWidth(int width) const {
        const QWidget* groups = m_scroll->widget();
        if (!groups) {
            return 0;
        }
        // The width left for the chips after the inset and the scroll bar. It is kept at 1 or
        // more, so that a very narrow box never asks the groups about a zero or negative width.
        const int inner = std::max(1, width - inset.left() - inset.right() -
                                          m_scroll->verticalScrollBar()->sizeHint().width());
        // The chips wrap, so the groups' height depends on the width they get; the size hint is
        // used only if their layout knows no height for a width.
        const int groupsHeight = groups->hasHeightForWidth() ? groups->heightForWidth(inner)
                                                             : groups->sizeHint().height();
        // Groups 300 px high give 300+5+9 = 314; groups 500 px high would give 514 and are held at
        // 340, the rest being reached by scrolling.
        return std::min(DrugFilterPanel::panelMaxHeight,
                        groupsHeight + inset.top() + inset.bottom());
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // Rounded up, so that any share above zero keeps at least one pixel: a quarter of 314 is
        // 78.5 and becomes 79.
        return int(std::ceil(m_shown * openHeightForWidth(width)));
    }
    QSize sizeHint() const override {
        const int w = m_scroll->sizeHint().width() + inset.left() + inset.right();
        // Measures at the present width once there is one, as the height for the hint's own width
        // would count the chip rows wrongly.
        return {w, heightForWidth(width() > 0 ? width() : w)};
    }
    QSize minimumSizeHint() const override {
        // Its height equals that of sizeHint, so a layout short of room does not squeeze the box
        // below the share being shown.
        return {m_scroll->minimumSizeHint().width() + inset.left() + inset.right(),
                heightForWidth(width() > 0 ? width() : sizeHint().width())};
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A LayoutRequest reaches the groups when something inside them changes size, such as a
        // chip. The event is only observed: the base class result lets it go on to the groups,
        // whose own layout needs it.
        if (watched == m_scroll->widget() && event->type() == QEvent::LayoutRequest) {
            updateGeometry();
        }
        return QWidget::eventFilter(watched, event);
    }
    void resizeEvent(QResizeEvent*) override {
        // The box has no layout, so the scroll area is placed by hand. It shrinks with the box
        // during the animation, and the groups are clipped rather than squeezed.
        m_scroll->setGeometry(rect().marginsRemoved(inset));
    }
    void paintEvent(QPaintEvent*) override {
        const AppTheme& theme = AppTheme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a pixel outside the inset on each side: the 1 px outline then runs just around the
        // scroll area, which starts at 17 and 5, and is not covered by it.
        const QRectF box = QRectF(rect()).adjusted(16.5, 4.5, -16.5, -8.5);
        // The first and last moments of the animation leave no room for a card: the margins take
        // 13 px, so nothing is painted up to a height of 14.
        if (box.height() <= 1) {
            return;
        }
        QPainterPath path;
        path.addRoundedRect(box, 12, 12);
        painter.fillPath(path, theme.isDark ? theme.surfaceContainerHighest : theme.surface);
        painter.setPen(QPen(AppTheme::withOpacity(theme.divider, 0.8), 1));
        painter.drawPath(path);
    }

private:
    TransparentScrollArea* m_scroll = nullptr;
    // Starts closed; the constructor of DrugFilterPanel sets the true share once the groups are in
    // place.
    double m_shown = 0;
};

} // namespace

DrugFilterPanel::DrugFilterPanel(const AppTheme& theme, QStringList selected, TagAction onToggle,
                                 Action onClear, QString lang, bool open, Action onToggleOpen,
                                 QWidget* parent)
    : QWidget(parent), m_theme(&theme), m_selected(std::move(selected)),
      m_onToggle(std::move(onToggle)), m_onClear(std::move(onClear)), m_lang(std::move(lang)),
      m_open(open), m_onToggleOpen(std::move(onToggleOpen)) {
    // m_theme keeps the address of the theme, which must therefore outlive the panel: rebuildBar
    // reads it for each new chip. selected and lang have been moved from by now, so the body reads
    // m_selected and m_lang instead.
    setObjectName(QStringLiteral("drugFilterPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The bar: its chips in rows that wrap, so that a narrow window shows every one of them
    // whole (a row of 40 px while they fit on one).
    m_barStrip = new QWidget(this);
    m_barStrip->setObjectName(QStringLiteral("drugFilterBar"));
    m_barLayout = new FlowLayout(m_barStrip, barGap, Qt::AlignLeft | Qt::AlignVCenter, barGap);
    // The margins above and below are (40-32)/2 = 4, so one row takes 4+32+4 = 40. Two rows take
    // 4+32+8+32+4 = 80: each further row adds 40, because barGap equals the two margins together.
    m_barLayout->setContentsMargins(16, (barHeight - chipHeight) / 2, 16,
                                    (barHeight - chipHeight) / 2);
    auto* toggle = new FilterToggleChip(i18n::t(QStringLiteral("ui.filterDrugs"), m_lang),
                                        int(m_selected.size()), m_open, m_barStrip);
    // The click does not open the panel itself. The owner is told and is expected to call setOpen,
    // which keeps the open state in step with the owner's.
    connect(toggle, &QAbstractButton::clicked, this, [this] {
        if (m_onToggleOpen) {
            m_onToggleOpen();
        }
    });
    m_toggle = toggle;
    m_barLayout->addWidget(toggle);
    column->addWidget(m_barStrip);

    // The panel.
    auto* box = new PanelBox(this);
    m_panelBox = box;
    m_panelBox->setObjectName(QStringLiteral("drugFilterPanelBox"));
    m_panelScroll = box->scroll();
    // Made without a parent; setGroups below hands it to the scroll area, which then owns it with
    // the titles and chips inside.
    auto* groups = new QWidget();
    groups->setObjectName(QStringLiteral("drugFilterGroups"));
    auto* groupsLayout = new QVBoxLayout(groups);
    groupsLayout->setContentsMargins(14, 12, 14, 12);
    groupsLayout->setSpacing(6);
    // Runs once, so the groups, their order and the language of their labels stay fixed for the
    // life of the panel; later selections only change the selected state of these chips.
    for (const drug_list_view::FilterGroup& group : drug_list_view::filterGroups()) {
        const QString title = drug_list_view::groupTitle(group.key, m_lang);
        m_groupTitles.append(title);
        groupsLayout->addWidget(groupTitleLabel(title, theme, groups));
        auto* chipsBox = new QWidget(groups);
        auto* flow = new FlowLayout(chipsBox, 8);
        for (const QString& tag : group.tags) {
            auto* chip = new CorChoiceChip(drug_list_view::tagLabel(tag, m_lang),
                                           m_selected.contains(tag), false, chipsBox);
            chip->setObjectName(QStringLiteral("drugFilterChip_") + tag);
            chip->setFocusPolicy(Qt::TabFocus);
            // The requested state is ignored and only the tag is passed on: the owner works out
            // the new selection, and setSelection then marks the chips. The lambda holds its own
            // copy of tag, as the loop variable is gone by the time of a click.
            connect(chip, &CorChoiceChip::selectionRequested, this, [this, tag](bool) {
                if (m_onToggle) {
                    m_onToggle(tag);
                }
            });
            flow->addWidget(chip);
            // Keeps tag and chip together for setSelection and panelChip. The pointers stay valid
            // because these chips are never replaced.
            m_chips.append({tag, chip});
        }
        groupsLayout->addWidget(chipsBox);
        groupsLayout->addSpacing(6);
    }
    box->setGroups(groups);
    column->addWidget(m_panelBox);
    // The first state is set directly, without an animation. A closed box is also hidden, which
    // takes it out of the column and keeps its chips out of the Tab order.
    box->setShown(m_open ? 1.0 : 0.0);
    m_panelBox->setVisible(m_open);

    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(openMs);
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [box](const QVariant& v) { box->setShown(v.toDouble()); });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        // Hides the box only after a run that closed it; after an opening run m_open is true and
        // the box stays.
        if (!m_open) {
            m_panelBox->hide();
        }
    });
    // Comes last, as it needs the layout, the toggle and the callbacks set up above.
    rebuildBar();
}

// Replaces the whole selection and calls none of the owner's callbacks, so the owner may call it
// from inside one of them. A tag that belongs to no group still gets a chip in the bar.
void DrugFilterPanel::setSelection(const QStringList& selected) {
    m_selected = selected;
    for (const auto& [tag, chip] : m_chips) {
        chip->setSelected(m_selected.contains(tag));
    }
    // The cast holds because m_toggle is set once, in the constructor, to a FilterToggleChip.
    static_cast<FilterToggleChip*>(m_toggle)->setState(int(m_selected.size()), m_open);
    rebuildBar();
}

void DrugFilterPanel::setOpen(bool open) {
    // Repeating the present state starts no new run, so an animation already under way towards it
    // goes on undisturbed.
    if (open == m_open) {
        return;
    }
    m_open = open;
    static_cast<FilterToggleChip*>(m_toggle)->setState(int(m_selected.size()), m_open);
    animatePanel(open);
}

void DrugFilterPanel::animatePanel(bool open) {
    // From the share shown now: a click while it moves turns it back from where it stands.
    const double from = m_animation->state() == QAbstractAnimation::Running
                            ? m_animation->currentValue().toDouble()
                        : m_panelBox->isVisible() ? 1.0
                                                  : 0.0;
    // Stopping in mid-run does not emit finished, so the handler that hides the box does not fire
    // here.
    m_animation->stop();
    // The share is set before show(), so that the box comes up at the starting height and not at
    // one left from an earlier run.
    static_cast<PanelBox*>(m_panelBox)->setShown(from);
    // Needed for closing too: the box must stay visible while it shrinks, and the finished handler
    // hides it at the end.
    m_panelBox->show();
    // If a click comes while the opening stands at 0.4, this run goes from 0.4 to 0. It still
    // lasts the full openMs, so a shorter way is covered more slowly.
    m_animation->setStartValue(from);
    m_animation->setEndValue(open ? 1.0 : 0.0);
    m_animation->start();
}

// Throws away all removable chips and the clear button and makes new ones from m_selected, rather
// than working out what changed.
void DrugFilterPanel::rebuildBar() {
    for (const QPointer<QWidget>& old : m_active) {
        if (old) {
            m_barLayout->removeWidget(old);
            // The click that led here may come from this very chip, whose handler is still
            // running, so it must not be deleted at once. deleteLater waits for the event loop,
            // and hide() takes the chip off the screen until then.
            old->hide();
            old->deleteLater();
        }
    }
    m_active.clear();
    if (m_clearButton) {
        m_barLayout->removeWidget(m_clearButton);
        m_clearButton->hide();
        m_clearButton->deleteLater();
        m_clearButton = nullptr;
    }
    // The toggle first, then the chips of the selection in its order, then the clear button.
    m_barLayout->removeWidget(m_toggle);
    m_barLayout->addWidget(m_toggle);
    for (const QString& tag : m_selected) {
        auto* chip = new ActiveFilterChip(
            *m_theme, drug_list_view::tagLabel(tag, m_lang),
            [this, tag] {
                // Removing uses the same callback as a chip in the groups: toggling a selected tag
                // is how the owner learns that it should go.
                if (m_onToggle) {
                    m_onToggle(tag);
                }
            },
            m_barStrip);
        m_barLayout->addWidget(chip);
        m_active.append(chip);
    }
    // With nothing selected there is nothing to clear, so the bar holds the toggle alone and
    // clearButton() returns null.
    if (!m_selected.isEmpty()) {
        auto* clear =
            new ActionButton(ActionButton::Look::text, QString(),
                             i18n::t(QStringLiteral("ui.clearFilters"), m_lang), true, m_barStrip);
        clear->setObjectName(QStringLiteral("drugClearFilters"));
        // As tall as the chips beside it, so that a row of the bar keeps its height.
        clear->setFixedHeight(chipHeight);
        connect(clear, &QAbstractButton::clicked, this, [this] {
            if (m_onClear) {
                m_onClear();
            }
        });
        m_barLayout->addWidget(clear);
        m_clearButton = clear;
    }
}

// Chips in bar order, which is the selection's. A chip destroyed elsewhere has turned its QPointer
// null and is left out.
QList<QWidget*> DrugFilterPanel::activeChips() const {
    QList<QWidget*> out;
    for (const QPointer<QWidget>& chip : m_active) {
        if (chip) {
            out.append(chip);
        }
    }
    return out;
}

QStringList DrugFilterPanel::activeChipLabels() const {
    QStringList out;
    for (QWidget* chip : activeChips()) {
        // The cast holds because only rebuildBar fills m_active, and it adds nothing but
        // ActiveFilterChip objects.
        out.append(static_cast<ActiveFilterChip*>(chip)->label());
    }
    return out;
}

// Looks among all chips of the groups, selected or not; the key is the tag itself, not the label
// shown on the chip.
CorChoiceChip* DrugFilterPanel::panelChip(const QString& tag) const {
    for (const auto& [key, chip] : m_chips) {
        if (key == tag) {
            return chip;
        }
    }
    return nullptr;
}

QStringList DrugFilterPanel::groupTitles() const {
    return m_groupTitles;
}

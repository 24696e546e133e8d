#include "ui/screens/drug_reference_screen.h"

#include "core/data/l10n/i18n.h"
#include "core/models/content_catalog.h"
#include "system/providers/content_catalog_provider.h"
#include "system/providers/language_provider.h"
#include "system/providers/theme_provider.h"
#include "ui/kit/card_list_view.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/page_max_width.h"
#include "ui/kit/text_label.h"
#include "ui/router.h"
#include "ui/routing/routes.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/chip_scroll_row.h"
#include "ui/widgets/cor_app_bar.h"
#include "ui/widgets/cor_app_bar_actions.h"
#include "ui/widgets/cor_bottom_nav.h"
#include "ui/widgets/cor_choice_chip.h"
#include "ui/widgets/cor_search_bar.h"
#include "ui/widgets/drug_card_delegate.h"
#include "ui/widgets/drug_filter_panel.h"
#include "ui/widgets/drug_list_model.h"
#include "ui/widgets/site_footer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int chipRowHeight = 58;

TextLabel* plainLabel(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color,
                      QWidget* parent) {
    return makeTextLabel(text, TextStyle{double(pixelSize), weight, color},
                         TextLabel::Wrap::wrapWords, parent);
}

// A thin line that fades out towards both ends.
class FadingDivider : public QWidget {
public:
    FadingDivider(const QColor& color, QWidget* parent) : QWidget(parent), m_color(color) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, width(), 0);
        QColor clear = m_color;
        clear.setAlpha(0);
        gradient.setColorAt(0, clear);
        gradient.setColorAt(0.5, m_color);
        gradient.setColorAt(1, clear);
        painter.fillRect(rect(), gradient);
    }

private:
    QColor m_color;
};

// A card with the fill and border of the theme, 12 px corners.
class PlainCard : public QWidget {
public:
    PlainCard(const AppTheme& theme, QWidget* parent) : QWidget(parent), m_theme(theme) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        painter.fillPath(path, m_theme.isDark ? m_theme.surfaceContainerHighest : m_theme.surface);
        painter.setPen(QPen(AppTheme::withOpacity(m_theme.divider, 0.8), 1));
        painter.drawPath(path);
    }

private:
    const AppTheme& m_theme;
};

// The app-bar title: bold, on at most two lines.
QWidget* makeTitle(const AppTheme& theme, const QString& text) {
    auto* label = plainLabel(text, 17, QFont::Bold, theme.appBarForeground, nullptr);
    label->setObjectName(QStringLiteral("drugsTitle"));
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    label->setMaxLines(2);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

} // namespace

DrugReferenceScreen::DrugReferenceScreen(StateContainer& container, Router& router, QWidget* parent)
    : ScreenScaffold(container, router, parent) {
    setObjectName(QStringLiteral("drugReferenceScreen"));
    m_model = new DrugListModel(this);
    watch(watchGate | watchMarket);
    connect(&container.get(contentCatalogProvider), &StateHolderBase::changed, this, [this] {
        const ContentCatalogPtr catalog =
            this->container().get(contentCatalogProvider).state().valueOr(nullptr);
        m_state.setDrugs(catalog ? catalog->drugs() : QList<Drug>());
        refreshChips();
        refreshList();
    });
    refill();
}

DrugReferenceScreen::~DrugReferenceScreen() = default;

void DrugReferenceScreen::goBack() {
    router().go(routes::home());
}

void DrugReferenceScreen::resizeEvent(QResizeEvent* event) {
    ScreenScaffold::resizeEvent(event);
    updateNav();
}

void DrugReferenceScreen::updateNav() {
    if (m_nav) {
        m_nav->setVisible(width() < wideFrom);
    }
}

void DrugReferenceScreen::fill() {
    const QString lang = this->lang();
    m_lang = lang;
    const ContentCatalogPtr catalog =
        container().get(contentCatalogProvider).state().valueOr(nullptr);
    m_state.setDrugs(catalog ? catalog->drugs() : QList<Drug>());
    const AppTheme& theme = this->theme();
    const int scrolled = m_listScroll ? m_listScroll->verticalScrollBar()->value() : 0;

    CorAppBarOptions options;
    options.elevation = 2;
    CorAppBar* bar =
        makeAppBar(makeTitle(theme, i18n::t(QStringLiteral("ui.drugs"), lang)), options);
    setAppBar(bar);

    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("drugsBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new PageMaxWidth(buildTop(lang)));
    column->addWidget(buildList(lang), 1);
    setBody(body);

    CorBottomNav* nav = makeBottomNav(routes::drugs());
    m_nav = nav;
    setBottom(nav);
    updateNav();
    refreshList();
    if (scrolled > 0) {
        QPointer<QScrollArea> scroll = m_listScroll;
        QTimer::singleShot(0, this, [scroll, scrolled] {
            if (scroll) {
                scroll->verticalScrollBar()->setValue(scrolled);
            }
        });
    }
}

QWidget* DrugReferenceScreen::buildTop(const QString& lang) {
    const AppTheme& theme = this->theme();
    auto* top = new QWidget();
    top->setObjectName(QStringLiteral("drugsTop"));
    auto* column = new QVBoxLayout(top);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(0);

    auto* searchRow = new QWidget(top);
    auto* searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(16, 0, 16, 0);
    QPointer<Router> router(&this->router());
    auto* search = new CorSearchBar(
        lang,
        [router] {
            if (router) {
                router->push(routes::search());
            }
        },
        QStringLiteral("ui.globalSearchPlaceholder"), searchRow);
    search->setObjectName(QStringLiteral("drugsSearch"));
    searchLayout->addWidget(search);
    column->addWidget(searchRow);
    column->addWidget(makeContentDownloadNotice());

    m_chipHost = new QWidget(top);
    auto* chipLayout = new QVBoxLayout(m_chipHost);
    chipLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_chipHost);
    refreshChips();

    QPointer<DrugReferenceScreen> self(this);
    auto* panel = new DrugFilterPanel(
        theme, m_state.selectedTags(),
        [self](const QString& tag) {
            if (self) {
                self->toggleTag(tag);
            }
        },
        [self] {
            if (self) {
                self->clearTags();
            }
        },
        lang, m_state.panelOpen(),
        [self] {
            if (self) {
                self->togglePanel();
            }
        },
        top);
    m_panel = panel;
    column->addWidget(panel);
    column->addSpacing(6);
    column->addWidget(new FadingDivider(AppTheme::withOpacity(theme.divider, 0.9), top));
    return top;
}

QWidget* DrugReferenceScreen::buildList(const QString& lang) {
    const AppTheme& theme = this->theme();
    auto* stack = new QStackedWidget();
    stack->setObjectName(QStringLiteral("drugsStack"));
    m_stack = stack;

    auto* scroll = new QScrollArea(stack);
    scroll->setObjectName(QStringLiteral("drugsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea#drugsScroll { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    scroll->verticalScrollBar()->setSingleStep(40);
    m_listScroll = scroll;

    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("drugsContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(0);

    // The header card.
    const drug_list_view::HeaderView header = drug_list_view::headerView(0, lang);
    auto* card = new PlainCard(theme, content);
    card->setObjectName(QStringLiteral("drugsHeader"));
    auto* cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(16, 14, 16, 14);
    cardRow->setSpacing(14);
    auto* icon = material_icon::makeLabel(QStringLiteral("medication"), 26, theme.primary, card);
    icon->setFixedSize(48, 48);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;")
                            .arg(AppTheme::withOpacity(theme.primary, 0.12).name(QColor::HexArgb)));
    cardRow->addWidget(icon, 0, Qt::AlignVCenter);
    auto* texts = new QWidget(card);
    auto* textColumn = new QVBoxLayout(texts);
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(2);
    auto* title = plainLabel(header.title, 18, QFont::Bold, theme.titleText, texts);
    title->setObjectName(QStringLiteral("drugsHeaderTitle"));
    textColumn->addWidget(title);
    auto* subtitle = plainLabel(header.subtitle, 13, QFont::Normal,
                                AppTheme::withOpacity(theme.titleText, 0.65), texts);
    subtitle->setObjectName(QStringLiteral("drugsHeaderSubtitle"));
    textColumn->addWidget(subtitle);
    cardRow->addWidget(texts, 1, Qt::AlignVCenter);
    auto* badge = new QWidget(card);
    badge->setObjectName(QStringLiteral("drugsBadge"));
    auto* badgeColumn = new QVBoxLayout(badge);
    badgeColumn->setContentsMargins(14, 6, 14, 6);
    badgeColumn->setSpacing(0);
    auto* value = new QLabel(badge);
    value->setObjectName(QStringLiteral("drugsBadgeValue"));
    value->setTextFormat(Qt::PlainText);
    value->setAlignment(Qt::AlignCenter);
    QFont valueFont = value->font();
    valueFont.setPixelSize(18);
    valueFont.setWeight(QFont::Bold);
    value->setFont(valueFont);
    QPalette valuePalette = value->palette();
    valuePalette.setColor(QPalette::WindowText, theme.primary);
    value->setPalette(valuePalette);
    badgeColumn->addWidget(value);
    auto* unit = new QLabel(badge);
    unit->setObjectName(QStringLiteral("drugsBadgeLabel"));
    unit->setTextFormat(Qt::PlainText);
    unit->setText(header.countLabel);
    unit->setAlignment(Qt::AlignCenter);
    QFont unitFont = unit->font();
    unitFont.setPixelSize(11);
    unit->setFont(unitFont);
    QPalette unitPalette = unit->palette();
    unitPalette.setColor(QPalette::WindowText, AppTheme::withOpacity(theme.titleText, 0.65));
    unit->setPalette(unitPalette);
    badgeColumn->addWidget(unit);
    badge->setStyleSheet(
        QStringLiteral("QWidget#drugsBadge { background: %1; border-radius: 10px; }")
            .arg(AppTheme::withOpacity(theme.primary, 0.10).name(QColor::HexArgb)));
    badge->setAttribute(Qt::WA_StyledBackground, true);
    cardRow->addWidget(badge, 0, Qt::AlignVCenter);
    m_badge = value;
    column->addWidget(card);
    column->addSpacing(12);

    CardListView* rows = drug_list::makeView(m_model, content);
    connect(rows, &CardListView::rowActivated, this, [this](const QModelIndex& index) {
        const QString route = m_model->card(index.row()).route;
        if (!route.isEmpty()) {
            router().push(route);
        }
    });
    m_rows = rows;
    column->addWidget(rows);
    // The last card's row keeps its gap below it.
    column->addSpacing(24 - DrugCardDelegate::rowGap);
    column->addWidget(makeFooter());
    column->addStretch(1);
    scroll->setWidget(new PageMaxWidth(content));
    scroll->widget()->setAutoFillBackground(false);
    stack->addWidget(scroll);

    auto* empty = new QWidget(stack);
    empty->setObjectName(QStringLiteral("drugsEmpty"));
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    auto* emptyIcon = material_icon::makeLabel(QStringLiteral("medication"), 56,
                                               AppTheme::withOpacity(theme.titleText, 0.3), empty);
    emptyIcon->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyIcon, 0, Qt::AlignHCenter);
    auto* emptyText = plainLabel(QString(), 15, QFont::Medium,
                                 AppTheme::withOpacity(theme.titleText, 0.65), empty);
    emptyText->setObjectName(QStringLiteral("drugsEmptyText"));
    emptyText->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyText);
    emptyColumn->addStretch(2);
    m_empty = emptyText;
    stack->addWidget(empty);
    return stack;
}

void DrugReferenceScreen::refreshChips() {
    if (!m_chipHost) {
        return;
    }
    if (m_chips) {
        m_chipHost->layout()->removeWidget(m_chips);
        m_chips->hide();
        m_chips->deleteLater();
    }
    const QStringList keys = m_state.chipKeys();
    const QString lang = m_lang;
    QPointer<DrugReferenceScreen> self(this);
    const QString selected = m_state.category();
    auto* row = new ChipScrollRow(
        int(keys.size()),
        [keys, lang, selected, self](int i) -> QWidget* {
            auto* chip = new CorChoiceChip(drug_list_view::categoryLabel(keys.at(i), lang),
                                           keys.at(i) == selected);
            chip->setObjectName(QStringLiteral("drugCategoryChip_") + keys.at(i));
            chip->setFocusPolicy(Qt::TabFocus);
            const QString key = keys.at(i);
            QObject::connect(chip, &CorChoiceChip::selectionRequested, chip, [self, key](bool) {
                if (self) {
                    self->selectCategory(key);
                }
            });
            return chip;
        },
        {}, QMargins(16, 0, 16, 0), chipRowHeight, theme().pageBackground, m_chipHost);
    row->setObjectName(QStringLiteral("drugCategoryChips"));
    m_chips = row;
    m_chipHost->layout()->addWidget(row);
}

void DrugReferenceScreen::refreshList() {
    if (!m_rows) {
        return;
    }
    const QList<qsizetype>& shown = m_state.filtered();
    m_model->setRows(m_state.drugs(), shown, m_lang);
    if (m_badge) {
        m_badge->setText(QString::number(m_state.drugs().size()));
    }
    if (m_stack) {
        const bool empty = shown.isEmpty();
        m_stack->setCurrentIndex(empty ? 1 : 0);
        if (m_empty) {
            m_empty->setText(
                empty ? drug_list_view::emptyText(!m_state.selectedTags().isEmpty(), m_lang)
                      : QString());
        }
    }
}

void DrugReferenceScreen::selectCategory(const QString& key) {
    if (key == m_state.category()) {
        return;
    }
    m_state.selectCategory(key);
    if (m_chips) {
        const QStringList keys = m_state.chipKeys();
        for (int i = 0; i < keys.size(); ++i) {
            if (auto* chip = qobject_cast<CorChoiceChip*>(m_chips->item(i))) {
                chip->setSelected(keys.at(i) == key);
            }
        }
    }
    refreshList();
}

void DrugReferenceScreen::toggleTag(const QString& tag) {
    m_state.toggleTag(tag);
    if (m_panel) {
        m_panel->setSelection(m_state.selectedTags());
    }
    refreshList();
}

void DrugReferenceScreen::clearTags() {
    m_state.clearTags();
    if (m_panel) {
        m_panel->setSelection(m_state.selectedTags());
    }
    refreshList();
}

void DrugReferenceScreen::togglePanel() {
    m_state.togglePanel();
    if (m_panel) {
        m_panel->setOpen(m_state.panelOpen());
    }
}

QStringList DrugReferenceScreen::chipLabels() const {
    QStringList out;
    if (!m_chips) {
        return out;
    }
    const QStringList keys = m_state.chipKeys();
    for (int i = 0; i < keys.size(); ++i) {
        if (auto* chip = qobject_cast<CorChoiceChip*>(m_chips->item(i))) {
            out.append(chip->label());
        }
    }
    return out;
}

int DrugReferenceScreen::selectedChip() const {
    if (!m_chips) {
        return -1;
    }
    const QStringList keys = m_state.chipKeys();
    for (int i = 0; i < keys.size(); ++i) {
        if (auto* chip = qobject_cast<CorChoiceChip*>(m_chips->item(i));
            chip && chip->isSelected()) {
            return i;
        }
    }
    return -1;
}

QString DrugReferenceScreen::emptyText() const {
    return m_empty && m_stack && m_stack->currentIndex() == 1 ? m_empty->text() : QString();
}

QString DrugReferenceScreen::badgeValue() const {
    return m_badge && m_stack && m_stack->currentIndex() == 0 ? m_badge->text() : QString();
}

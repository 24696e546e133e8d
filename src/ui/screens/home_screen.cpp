/*
 * Lays out the home page in one of three forms picked from its width: a top bar, a scrolling
 * column of sections and, on the narrow form, a bottom navigation. The constructor builds nothing;
 * the first resize, show or buildAhead() asks for a refill, and fill() then replaces the whole
 * content, carrying over the category, the tool ids and the scroll offset. Choosing a category is
 * lighter, as it swaps just the all-tools grid inside the page already built. Apart from the
 * layout, a shared new-content flag leads through a queued call to a prompt, which a visible home
 * screen has to claim before it opens the dialog.
 */
#include "ui/screens/home_screen.h"

#include "core/data/all_calculators.h"
#include "core/data/clinical_conditions.h"
#include "core/data/l10n/i18n.h"
#include "system/providers/content_catalog_provider.h"
#include "system/providers/favorites_provider.h"
#include "system/providers/ios_calculator_gate_provider.h"
#include "system/providers/language_provider.h"
#include "system/providers/theme_provider.h"
#include "ui/kit/action_button.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/edge_shadow.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/modal_backdrop.h"
#include "ui/kit/page_max_width.h"
#include "ui/kit/painters.h"
#include "ui/kit/pill.h"
#include "ui/kit/plain_text.h"
#include "ui/kit/round_icon_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/transparent_scroll_area.h"
#include "ui/router.h"
#include "ui/routing/routes.h"
#include "ui/screens/home_sections.h"
#include "ui/screens/ios_gate_page.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/accent_icon_button.h"
#include "ui/widgets/calc_card.h"
#include "ui/widgets/chip_scroll_row.h"
#include "ui/widgets/combined_selection_dialog.h"
#include "ui/widgets/condition_card.h"
#include "ui/widgets/cor_bottom_nav.h"
#include "ui/widgets/cor_choice_chip.h"
#include "ui/widgets/cor_logo.h"
#include "ui/widgets/cor_search_bar.h"
#include "ui/widgets/lang_selector.h"
#include "ui/widgets/site_footer.h"
#include "ui/widgets/stacked_brand_title.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Both limits belong to the form above them: a width of 799 is narrow, 800 and 1099 are wide, and
// 1100 is large.
constexpr int narrowBelow = 800;
constexpr int largeFrom = 1100;
constexpr int barColumnMaxWidth = 1200;
constexpr int barColumnSide = 20;

// Gives "#AARRGGBB", so a translucent colour keeps its alpha in style sheet text; the default
// name() would drop it.
QString colorText(const QColor& color) {
    return color.name(QColor::HexArgb);
}

// The custom bar of the wide and large forms: the surface colour with a divider line at the
// bottom, its row kept in the centred 1200-pixel column with 20 pixels on each side.
class WideAppBar : public QWidget {
public:
    explicit WideAppBar(QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("homeWideAppBar"));
        setFixedHeight(HomeScreen::wideAppBarHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_row = new QHBoxLayout(this);
        m_row->setSpacing(0);
        // Sets the margins before any resize event arrives, since minimumSizeHint() reads them.
        place();
    }
    // The caller fills this row, but its margins belong to place(), which overwrites them on each
    // resize.
    QHBoxLayout* row() const { return m_row; }
    // The row's minimum with the side margins of a narrow window: the centring inset of a wide
    // one is given up as the window narrows, so it never holds the window wide.
    QSize minimumSizeHint() const override {
        // At a width of 1400 each margin is 120, so 240 - 40 = 200 pixels come off the layout's
        // minimum, which leaves the row's own need plus 20 on each side.
        const QMargins m = m_row->contentsMargins();
        return QWidget::minimumSizeHint() - QSize(m.left() + m.right() - 2 * barColumnSide, 0);
    }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }
    void paintEvent(QPaintEvent*) override {
        const AppTheme& theme = AppTheme::of(this);
        QPainter painter(this);
        painter.fillRect(rect(), theme.surface);
        painter.fillRect(QRect(0, height() - 1, width(), 1), theme.divider);
    }

private:
    void place() {
        // A width of 1600 gives (1600 - 1200) / 2 + 20 = 220 on each side. At 1200 or less max()
        // holds the first part at 0 and the inset at 20; without it a width of 1000 would give
        // -80.
        const int inset = std::max(0, (width() - barColumnMaxWidth) / 2) + barColumnSide;
        // The single pixel at the bottom keeps the row's widgets off the divider that paintEvent()
        // draws there.
        m_row->setContentsMargins(inset, 0, inset, 1);
    }
    QHBoxLayout* m_row;
};

// The standard bar of the narrow form.
class NarrowAppBar : public QWidget {
public:
    explicit NarrowAppBar(QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("homeNarrowAppBar"));
        setFixedHeight(HomeScreen::narrowAppBarHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), AppTheme::of(this).appBarBackground);
    }
};

// "Cor" and "vell" side by side in the large title style at weight 900, the second part in
// the primary colour.
class BrandTitle : public QWidget {
public:
    explicit BrandTitle(QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("homeBrandTitle"));
        // The title is painted rather than held by a label, so assistive tools learn its text from
        // this name.
        setAccessibleName(first() + second());
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    }
    static QString first() { return StackedBrandTitle::firstLine(); }
    static QString second() { return StackedBrandTitle::secondLine(); }
    // Measures with the font that paintEvent() draws with; the two have to stay the same, or the
    // text is cut or leaves a gap. Two spare pixels follow the last glyph.
    QSize sizeHint() const override {
        const QFontMetrics metrics(titleFont());
        return {metrics.horizontalAdvance(first() + second()) + 2, metrics.height()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QFont font = titleFont();
        painter.setFont(font);
        const QFontMetrics metrics(font);
        // drawText() at a point takes the baseline, not the top of the line. With a widget height
        // of 48, a line height of 30 and an ascent of 24, the baseline is 9 + 24 = 33.
        const int baseline = (height() - metrics.height()) / 2 + metrics.ascent();
        const AppTheme& theme = AppTheme::of(this);
        painter.setPen(theme.titleText);
        painter.drawText(0, baseline, first());
        painter.setPen(theme.primary);
        painter.drawText(metrics.horizontalAdvance(first()), baseline, second());
    }

private:
    // Starts from the widget's own font, so the family follows the application while size and
    // weight are fixed here.
    QFont titleFont() const {
        QFont f = font();
        f.setPixelSize(AppTheme::largeTitleSize);
        f.setWeight(QFont::Black);
        return f;
    }
};

// The "Top 12" pill of the featured section.
kit::Pill* topBadge() {
    // The number in this text is fixed, not counted from featuredIds(), which holds twelve ids; a
    // change to the length of that list needs a change here too.
    auto* badge = new kit::Pill(QStringLiteral("Top 12"), AppTheme::accent(Accent::featuredBadge),
                                QStringLiteral("local_fire_department"));
    badge->setObjectName(QStringLiteral("featuredBadge"));
    badge->setOutlined(true);
    return badge;
}

// The question shown when a background sync has brought new content, inside the dimmed window.
// Only its answers close it: a click outside does not. An application quit (the application's
// own, or the session's end) closes it, so that it never holds the process open. Escape answers
// "Later"; Enter takes the focused answer, "Update Now" when it opens.
class NewContentDialog : public DialogFrame {
public:
    NewContentDialog(StateContainer& container, const QString& lang, QWidget* parent)
        : DialogFrame(parent) {
        setObjectName(QStringLiteral("newContentDialog"));
        // Closing deletes the dialog, which is why showNewContentDialog() keeps no pointer to it.
        setAttribute(Qt::WA_DeleteOnClose);
        const AppTheme& theme = AppTheme::of(container);
        const QString title = i18n::t(QStringLiteral("newContent.title"), lang);
        setWindowTitle(title);
        setAccessibleName(title);
        setWidthRange(320, 440);

        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(24, 24, 24, 16);
        column->setSpacing(16);
        auto* titleLabel = makeTextLabel(title, TextStyle{20, QFont::Bold, theme.titleText},
                                         TextLabel::Wrap::wrapWords, this);
        titleLabel->setObjectName(QStringLiteral("newContentTitle"));
        column->addWidget(titleLabel);

        auto* message =
            makeTextLabel(i18n::t(QStringLiteral("newContent.message"), lang),
                          TextStyle{AppTheme::mediumBodySize, QFont::Normal, theme.titleText},
                          TextLabel::Wrap::wrapWords, this);
        message->setObjectName(QStringLiteral("newContentMessage"));
        column->addWidget(message);

        auto* buttons = new QHBoxLayout();
        buttons->setSpacing(8);
        buttons->addStretch(1);
        auto* later =
            new ActionButton(ActionButton::Look::text, {},
                             i18n::t(QStringLiteral("newContent.later"), lang), false, this);
        later->setObjectName(QStringLiteral("newContentLater"));
        auto* update =
            new ActionButton(ActionButton::Look::filled, {},
                             i18n::t(QStringLiteral("newContent.updateNow"), lang), false, this);
        update->setObjectName(QStringLiteral("newContentUpdateNow"));
        buttons->addWidget(later);
        buttons->addWidget(update);
        column->addLayout(buttons);
        setCancelButton(later);
        setDefaultButton(update);
        update->setFocus(Qt::OtherFocusReason);

        // The handlers below hold the container by pointer, so it has to outlive the dialog.
        StateContainer* c = &container;
        connect(later, &QAbstractButton::clicked, this, [this, c] {
            answer(QDialog::Rejected);
            // With the shared flag cleared, showNewContentIfDue() returns early in the home
            // screens, so the question is not put again until something sets the flag anew.
            c->get(newContentAvailableProvider).set(false);
        });
        connect(update, &QAbstractButton::clicked, this, [this, c] {
            answer(QDialog::Accepted);
            c->get(newContentAvailableProvider).set(false);
            c->get(contentCatalogProvider).refreshNow(); // not awaited
        });

        // QApplication::quit asks every window to close first: the quit is let through.
        qApp->installEventFilter(this);
        // The session's end is announced by this signal, so a close request that follows finds the
        // flag already set.
        connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { m_quitting = true; });
    }

    // Swallows a dismissal that comes with neither an answer nor a quit. QDialog's own close
    // handling ends in reject(), so this guard has to agree with the one in closeEvent(). The
    // buttons do not pass this way: answer() calls done() directly.
    void reject() override {
        if (m_answered || m_quitting) {
            DialogFrame::reject();
        }
    }

protected:
    // Installed on the application object, the filter sees the events of other objects as well,
    // hence the test of the watched one. It just notes the quit and passes the event on; returning
    // true for it would stop the application from quitting.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == qApp && event->type() == QEvent::Quit) {
            m_quitting = true;
        }
        return DialogFrame::eventFilter(watched, event);
    }
    void closeEvent(QCloseEvent* event) override {
        if (!m_answered && !m_quitting) {
            // An ignored close event leaves the window open, so the question stays until it is
            // answered.
            event->ignore();
            return;
        }
        DialogFrame::closeEvent(event);
    }

private:
    // The flag has to be set before done(), because a reject() or a close event on the way out
    // would otherwise be turned away by the guards above.
    void answer(int result) {
        m_answered = true;
        done(result);
    }

    // Either flag alone lets reject() and closeEvent() through, and neither is cleared once set.
    bool m_answered = false;
    bool m_quitting = false;
};

// open() shows the dialog and returns at once, so the caller goes on before there is an answer;
// the answer takes effect through the container, not through a return value.
void showNewContentDialog(QWidget* context, StateContainer& container, const QString& lang) {
    auto* dialog = new NewContentDialog(container, lang, context);
    dialog->open();
}

} // namespace

// ---- fixed lists and forms ----

const QStringList& HomeScreen::featuredIds() {
    // The order here is the order of the tiles. An id without a defined calculator still takes up
    // a cell, see buildBody().
    static const QStringList ids{
        QStringLiteral("unit_converter"),
        QStringLiteral("bmi"),
        QStringLiteral("egfr_ckdepi"),
        QStringLiteral("gcs"),
        QStringLiteral("map"),
        QStringLiteral("wells_pe"),
        QStringLiteral("curb65"),
        QStringLiteral("heart"),
        QStringLiteral("cha2ds2va"),
        QStringLiteral("sofa"),
        QStringLiteral("qsofa"),
        QStringLiteral("ped_dose"),
    };
    return ids;
}

const QStringList& HomeScreen::categoryIds() {
    // "all" is no category of a calculator but the value computeAllTools() takes as "no filter".
    // Each other id is used twice: compared with a calculator's category, and appended to
    // "categories." to find the chip's text, so a new one needs both.
    static const QStringList ids{
        QStringLiteral("all"),        QStringLiteral("tools"),        QStringLiteral("general"),
        QStringLiteral("cardiology"), QStringLiteral("pulmonary"),    QStringLiteral("neurology"),
        QStringLiteral("nephrology"), QStringLiteral("fluid"),        QStringLiteral("liver"),
        QStringLiteral("icu"),        QStringLiteral("endocrine"),    QStringLiteral("psychiatry"),
        QStringLiteral("obstetrics"), QStringLiteral("pharmacology"), QStringLiteral("emergency"),
        QStringLiteral("algorithms"), QStringLiteral("reference"),
    };
    return ids;
}

HomeScreen::Form HomeScreen::formForWidth(int width) {
    if (width < narrowBelow) {
        return Form::narrow;
    }
    return width < largeFrom ? Form::wide : Form::large;
}

int HomeScreen::tileMaxWidth(Form form) {
    switch (form) {
    case Form::narrow:
        return 180;
    case Form::wide:
        return 200;
    case Form::large:
        return 220;
    }
    // Reached just for a value outside the enumeration, which then gets the narrow width.
    return 180;
}

int HomeScreen::tileHeight(Form form) {
    return form == Form::large ? 126 : 116;
}

// The step in height lies at another limit than for the calculator tiles: the wide form already
// has the taller 64 here, while tileHeight() still gives it the lower 116.
int HomeScreen::conditionTileHeight(Form form) {
    return form == Form::narrow ? 52 : 64;
}

// ---- the screen ----

HomeScreen::HomeScreen(StateContainer& container, Router& router, QWidget* parent)
    : ScreenScaffold(container, router, parent), m_form(Form::narrow) {
    setObjectName(QStringLiteral("homeScreen"));

    // The prompt must see every change of the flag before any screen acts on it.
    container.get(newContentPromptProvider);
    // Both watched states change what gets built: the gate puts the unsupported page in place of
    // everything, and the market switch alters the section links.
    watch(watchGate | watchMarket);
    connect(&container.get(newContentAvailableProvider), &StateHolderBase::changed, this,
            &HomeScreen::onNewContentFlag);
    // Not built yet: a screen made before its window has its size would be built in one form
    // and at once again in another.
    onNewContentFlag();
}

CalcCard* HomeScreen::makeCalcCard(const CalculatorPtr& calculator, const QString& lang) {
    return makeHomeCalcCard(container(), router(), calculator, lang);
}

HomeScreen::~HomeScreen() = default;

// Finds the chip by its object name, so the prefix has to match the one set in buildBody().
// Returns null for an unknown id and for a chip that was not made or is already destroyed, as the
// guarded pointers empty themselves.
CorChoiceChip* HomeScreen::categoryChip(const QString& categoryId) const {
    for (const QPointer<CorChoiceChip>& chip : m_chips) {
        if (chip && chip->objectName() == QStringLiteral("categoryChip_") + categoryId) {
            return chip;
        }
    }
    return nullptr;
}

// A child widget that was never sized reports Qt's default width of 100 pixels, which would pick
// the narrow form in any window. Its own width therefore counts only once it was set, or when the
// screen is the window itself; until then the window's width stands in.
int HomeScreen::formWidth() const {
    const QWidget* top = window();
    return testAttribute(Qt::WA_Resized) || top == this ? width() : top->width();
}

// Lets the page be prepared before it is shown. A page already built is not built again; its
// content is just polished, so that styles and fonts are settled before the first paint.
void HomeScreen::buildAhead() {
    if (!m_built) {
        refill();
    }
    if (m_content) {
        m_content->ensurePolished();
    }
}

void HomeScreen::resizeEvent(QResizeEvent* event) {
    ScreenScaffold::resizeEvent(event);
    const Form form = formForWidth(width());
    // Rebuilds for the first size and on crossing a limit. Going from 900 to 1000 stays in the
    // wide form and is left to the layouts, while 790 to 810 replaces the content.
    if (!m_built || form != m_form) {
        // Has to be set before the refill, because fill() works out the form by itself just on the
        // first build.
        m_form = form;
        refill();
    }
}

void HomeScreen::fill() {
    if (!m_built) {
        m_built = true;
        // A first build may come from showEvent() or buildAhead() before the screen has a size, so
        // the width is taken through formWidth(). Later builds keep the form that resizeEvent()
        // chose.
        m_form = formForWidth(formWidth());
    }
    const QString lang = this->lang();
    const bool dark = isDark();
    const bool gate = gateActive();
    // Kept for refreshAllToolsGrid(), which a chip can call long after this build and which has to
    // write in the same language as the rest of the page.
    m_builtLang = lang;

    // Must be read before m_scroll is cleared below; the value is put back at the end of this
    // method.
    const int keptScroll = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
    // These all point into the old content, which may live on for a while. Clearing them first
    // keeps later calls from touching it, and refreshAllToolsGrid() from hiding and deleting a
    // grid that is already on its way out.
    m_chips.clear();
    m_scroll = nullptr;
    m_allToolsHost = nullptr;
    m_allToolsGrid = nullptr;

    // The home screen's bars change with its form: its body holds them all. The old content
    // may be running the handler that caused this (the language or theme switch): the
    // scaffold lets it go later.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("homeContent"));
    m_content = content;
    setBody(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    if (gate) {
        // The unsupported page replaces the bars as well as the sections. The pointers cleared
        // above stay null, so refreshAllToolsGrid() returns at once while this page is up, and the
        // scroll offset is not restored.
        column->addWidget(new IosCalculatorUnsupportedPage(container(), router(), content));
        return;
    }

    // A rebuild for a new form or theme reuses the ids. An empty list is worked out again on each
    // build, which also covers the first one.
    if (m_toolsLang != lang || m_allToolsIds.isEmpty()) {
        m_toolsLang = lang;
        computeAllTools();
    }
    column->addWidget(buildAppBar(lang, dark));
    QWidget* body = buildBody(lang, dark);
    column->addWidget(body, 1);
    if (m_form == Form::narrow) {
        column->addWidget(makeBottomNav(routes::home()));
    }
    if (keptScroll > 0) {
        QPointer<QScrollArea> scroll = m_scroll;
        // The new content has no layout yet, so the scroll bar's range would cut the value off if
        // it were set now. By the time the queued call runs another fill() may have replaced the
        // scroll area, hence the guarded pointer.
        QTimer::singleShot(0, this, [scroll, keptScroll] {
            if (scroll) {
                scroll->verticalScrollBar()->setValue(keptScroll);
            }
        });
    }
}

QWidget* HomeScreen::buildAppBar(const QString& lang, bool dark) {
    return m_form == Form::narrow ? buildNarrowAppBar(lang, dark) : buildWideAppBar(lang, dark);
}

// The buttons come back without a parent, and the bar that asks for them has to adopt them. Their
// order in the list is their order in the row.
QList<QWidget*> HomeScreen::buildActionButtons(const QString& lang, bool dark, bool compact) {
    Router* router = &this->router();

    auto* references =
        new AccentIconButton(QStringLiteral("menu_book"), AppTheme::accent(Accent::references),
                             i18n::t(QStringLiteral("ui.references"), lang), compact);
    references->setObjectName(QStringLiteral("referencesButton"));
    references->setBadgeIcon(QStringLiteral("verified"));
    // The button is the context of its own connection, so the handler goes when the button does;
    // the router is held by pointer and has to outlive it.
    connect(references, &QAbstractButton::clicked, references,
            [router] { router->push(routes::references()); });

    // Shows the mode a click leads to, not the present one: on a dark page it carries the
    // light-mode icon, colour and text.
    auto* theme = new AccentIconButton(
        dark ? QStringLiteral("light_mode") : QStringLiteral("dark_mode"),
        AppTheme::accent(dark ? Accent::lightMode : Accent::darkMode),
        i18n::t(dark ? QStringLiteral("ui.lightMode") : QStringLiteral("ui.darkMode"), lang),
        compact);
    theme->setObjectName(QStringLiteral("themeToggle"));
    wireThemeToggle(theme);

    auto* settings =
        new AccentIconButton(QStringLiteral("settings"), AppTheme::accent(Accent::settings),
                             i18n::t(QStringLiteral("ui.settings"), lang), compact);
    settings->setObjectName(QStringLiteral("settingsButton"));
    connect(settings, &QAbstractButton::clicked, settings,
            [router] { router->push(routes::settings()); });
    return {references, static_cast<QWidget*>(theme), settings};
}

QWidget* HomeScreen::buildNarrowAppBar(const QString& lang, bool dark) {
    auto* bar = new NarrowAppBar;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 0, 0);
    row->setSpacing(0);
    auto* title = new StackedBrandTitle(bar);
    title->setObjectName(QStringLiteral("homeStackedTitle"));
    // The stretch gives the title the spare width, which pushes the buttons to the far end of the
    // bar.
    row->addWidget(title, 1);
    row->addSpacing(4);

    const QString searchText = i18n::t(QStringLiteral("ui.searchPlaceholder"), lang);
    auto* search =
        new RoundIconButton(QStringLiteral("search"), searchText, &AppTheme::appBarForeground, bar);
    search->setObjectName(QStringLiteral("homeSearchButton"));
    search->setSide(44, 24);
    Router* router = &this->router();
    connect(search, &QAbstractButton::clicked, search,
            [router] { router->push(routes::search()); });
    row->addWidget(search, 0, Qt::AlignVCenter);

    auto* narrowLanguage = new LangSelector(lang, true, bar);
    wireLanguageSelector(narrowLanguage);
    row->addWidget(narrowLanguage, 0, Qt::AlignVCenter);
    for (QWidget* button : buildActionButtons(lang, dark, true)) {
        button->setParent(bar);
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
    row->addSpacing(4);
    return bar;
}

QWidget* HomeScreen::buildWideAppBar(const QString& lang, bool dark) {
    auto* bar = new WideAppBar;
    QHBoxLayout* row = bar->row();
    row->addWidget(new CorLogoIcon(30, bar), 0, Qt::AlignVCenter);
    // The wide form shows the logo alone, one of the reasons why crossing from wide to large needs
    // a rebuild and not just a new layout.
    if (m_form == Form::large) {
        row->addSpacing(10);
        row->addWidget(new BrandTitle(bar), 0, Qt::AlignVCenter);
    }
    row->addSpacing(20);
    Router* router = &this->router();
    auto* search = new CorSearchBar(
        lang, [router] { router->push(routes::search()); }, QStringLiteral("ui.searchPlaceholder"),
        bar);
    // The search field is the one stretching item, so it takes up the change as the window grows
    // or shrinks.
    row->addWidget(search, 1, Qt::AlignVCenter);
    row->addSpacing(16);
    row->addSpacing(4);
    for (QWidget* button : buildActionButtons(lang, dark, false)) {
        button->setParent(bar);
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
    row->addSpacing(4);
    auto* wideLanguage = new LangSelector(lang, false, bar);
    wireLanguageSelector(wideLanguage);
    row->addWidget(wideLanguage, 0, Qt::AlignVCenter);
    return bar;
}

QWidget* HomeScreen::buildBody(const QString& lang, bool dark) {
    const AppTheme& theme = AppTheme::forMode(dark);
    const bool wide = m_form != Form::narrow;
    const int tileWidth = tileMaxWidth(m_form);
    const int tileH = tileHeight(m_form);

    auto* scroll = new TransparentScrollArea();
    scroll->setObjectName(QStringLiteral("homeScroll"));
    scroll->setFocusPolicy(Qt::ClickFocus); // Tab goes to the tiles, never the page itself
    m_scroll = scroll;

    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("homeBody"));
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);

    auto* sections = new QWidget();
    sections->setObjectName(QStringLiteral("homeSections"));
    auto* column = new QVBoxLayout(sections);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // 1. The section links, and the AI assistant's entry (on the narrow form it stands alone).
    if (wide) {
        column->addWidget(new SectionNavRow(
            shownDestinations(router().destinations(), gateActive(), marketProductsEnabled()), lang,
            &router(), sections));
    }
    column->addWidget(new AssistantEntryRow(lang, wide, &router(), sections));

    // 2. Clinical conditions.
    auto* combined = new ActionButton(ActionButton::Look::tonal, QStringLiteral("add_task"),
                                      i18n::t(QStringLiteral("ui.combinedScore"), lang));
    combined->setDense(true);
    combined->setWrapsLabel(true);
    combined->setObjectName(QStringLiteral("combinedAssessmentButton"));
    connect(combined, &QAbstractButton::clicked, this, &HomeScreen::openCombinedSelection);
    column->addWidget(new SectionHeader(
        i18n::t(QStringLiteral("ui.conditions"), lang), QStringLiteral("medical_information"),
        AppTheme::accent(Accent::conditions),
        AppTheme::withOpacity(AppTheme::accent(Accent::conditions), dark ? 0.30 : 0.12), combined,
        sections));
    auto* conditionsHost = new QWidget(sections);
    conditionsHost->setObjectName(QStringLiteral("conditionsGrid"));
    auto* conditionsGrid =
        new TileGridLayout(conditionTileMaxWidth, conditionTileHeight(m_form), 8, conditionsHost);
    conditionsGrid->setContentsMargins(16, 0, 16, 0);
    for (const ClinicalCondition& condition : conditions::clinicalConditions()) {
        // The tap handler runs long after this loop, so it holds its own copy of the condition,
        // along with the language and the width class the page was built with. The card goes along
        // as the sheet's opener.
        const ClinicalCondition copy = condition;
        auto* card = new ConditionCard(condition, lang, conditionsHost);
        connect(card, &ConditionCard::tapped, this,
                [this, copy, lang, wide, card] { showConditionSheet(copy, lang, wide, card); });
        conditionsGrid->addWidget(card);
    }
    column->addWidget(conditionsHost);
    column->addSpacing(16);

    // 3. Featured.
    column->addWidget(new SectionHeader(
        i18n::t(QStringLiteral("ui.featured"), lang), QStringLiteral("local_fire_department"),
        AppTheme::accent(Accent::featured),
        AppTheme::withOpacity(AppTheme::accent(Accent::featuredBadge), dark ? 0.25 : 0.20),
        topBadge(), sections));
    auto* featuredHost = new QWidget(sections);
    featuredHost->setObjectName(QStringLiteral("featuredGrid"));
    auto* featuredGrid = new TileGridLayout(tileWidth, tileH, 8, featuredHost);
    featuredGrid->setContentsMargins(16, 0, 16, 0);
    for (const QString& id : featuredIds()) {
        if (CalculatorPtr calculator = all_calculators::findDefinedCalculatorById(id)) {
            featuredGrid->addWidget(makeCalcCard(calculator, lang));
        } else {
            // An empty cell keeps the later tiles in place: were "gcs", the fourth id, not found,
            // "map" would still be fifth.
            auto* empty = new QWidget(featuredHost);
            empty->setObjectName(QStringLiteral("featuredEmptyCell"));
            featuredGrid->addWidget(empty);
        }
    }
    column->addWidget(featuredHost);
    column->addSpacing(16);

    // 4. Favourites.
    column->addWidget(
        new FavoritesSection(container(), router(), lang, tileWidth, tileH, sections));

    // 5. All tools: header and category chips.
    column->addWidget(new SectionHeader(
        i18n::t(QStringLiteral("ui.allTools"), lang), QStringLiteral("grid_view"), theme.primary,
        AppTheme::withOpacity(theme.primary, 0.15), nullptr, sections));
    // The row gets its chips from this callback. Each chip takes its selected state from
    // m_category when it is made, while chips that already exist are updated by selectCategory(),
    // so both have to agree on the object name.
    auto* chips = new ChipScrollRow(
        int(categoryIds().size()),
        [this, lang](int index) -> QWidget* {
            const QString id = categoryIds().at(index);
            const QString label = id == QLatin1String("all")
                                      ? i18n::t(QStringLiteral("ui.allCategories"), lang)
                                      : i18n::t(QStringLiteral("categories.") + id, lang);
            auto* chip = new CorChoiceChip(label, id == m_category);
            chip->setObjectName(QStringLiteral("categoryChip_") + id);
            // The requested state is ignored on purpose: a tap on the selected chip asks for the
            // category already chosen, which selectCategory() drops, so a category cannot be
            // switched off without picking another.
            connect(chip, &CorChoiceChip::selectionRequested, this,
                    [this, id](bool) { selectCategory(id); });
            m_chips.append(chip);
            return chip;
        },
        {}, QMargins(8, 6, 8, 6), 48, theme.pageBackground, sections);
    chips->setObjectName(QStringLiteral("categoryChips"));
    column->addWidget(chips);

    // 6. The all-tools grid.
    auto* toolsHost = new QWidget(sections);
    toolsHost->setObjectName(QStringLiteral("allToolsHost"));
    auto* toolsColumn = new QVBoxLayout(toolsHost);
    toolsColumn->setContentsMargins(0, 0, 0, 0);
    toolsColumn->setSpacing(0);
    m_allToolsHost = toolsHost;
    column->addWidget(toolsHost);
    // Needs the host and its layout from just above, and the ids that fill() made ready before it
    // called buildBody().
    refreshAllToolsGrid();

    bodyColumn->addWidget(new PageMaxWidth(sections, body));
    bodyColumn->addWidget(makeFooter());
    // Takes the spare height when the content is shorter than the view, so the footer stays right
    // below the sections.
    bodyColumn->addStretch(1);

    scroll->setWidget(body);
    // Has to follow setWidget(), because QScrollArea turns the automatic background fill on for
    // the widget it receives.
    body->setAutoFillBackground(false);
    (new EdgeShadow(scroll))->setObjectName(QStringLiteral("homeBarShadow"));
    return scroll;
}

// Keeps ids in the order of allCalculators(), not the calculators themselves;
// refreshAllToolsGrid() looks each one up again when it makes the tiles.
void HomeScreen::computeAllTools() {
    m_allToolsIds.clear();
    const bool all = m_category == QLatin1String("all");
    for (const CalculatorPtr& calculator : allCalculators()) {
        if (all || calculator->category == m_category) {
            m_allToolsIds.append(calculator->id);
        }
    }
}

// The category is set before the ids are computed, and the ids before the grid is replaced, as
// each step reads the one before. The rest of the page stays as it is, so neither the scroll area
// nor the chip row is rebuilt.
void HomeScreen::selectCategory(const QString& categoryId) {
    if (categoryId == m_category) {
        return;
    }
    m_category = categoryId;
    computeAllTools();
    for (const QPointer<CorChoiceChip>& chip : m_chips) {
        if (chip) {
            // Runs for each living chip, so the one that loses the selection is reset in the same
            // pass.
            chip->setSelected(chip->objectName() == QStringLiteral("categoryChip_") + categoryId);
        }
    }
    refreshAllToolsGrid();
}

void HomeScreen::refreshAllToolsGrid() {
    if (!m_allToolsHost) {
        return;
    }
    if (m_allToolsGrid) {
        // Deletion waits for the event loop, so the old grid is hidden at once; otherwise it would
        // share the host with the new one until then.
        m_allToolsGrid->hide();
        m_allToolsGrid->deleteLater();
    }
    const AppTheme& theme = this->theme();
    QWidget* grid = nullptr;
    if (m_allToolsIds.isEmpty()) {
        auto* none =
            new QLabel(i18n::t(QStringLiteral("ui.noResults"), m_builtLang), m_allToolsHost);
        none->setObjectName(QStringLiteral("allToolsNoResults"));
        none->setTextFormat(Qt::PlainText);
        none->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        none->setContentsMargins(16, 48, 16, 16);
        theme.bodyMedium.applyTo(none);
        none->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                .arg(colorText(theme.smallBodyText)));
        grid = none;
    } else {
        auto* host = new QWidget(m_allToolsHost);
        host->setObjectName(QStringLiteral("allToolsGrid"));
        auto* layout = new TileGridLayout(tileMaxWidth(m_form), tileHeight(m_form), 8, host);
        layout->setContentsMargins(16, 16, 16, 16);
        for (const QString& id : m_allToolsIds) {
            CalculatorPtr calculator = all_calculators::findDefinedCalculatorById(id);
            if (!calculator) {
                // Unlike in the featured section, a missing calculator leaves no gap here, since
                // these tiles have no fixed places.
                continue;
            }
            layout->addWidget(makeCalcCard(calculator, m_builtLang));
        }
        grid = host;
    }
    m_allToolsGrid = grid;
    m_allToolsHost->layout()->addWidget(grid);
    // The host may already be on view, and a child created under a visible parent starts hidden
    // until it is shown.
    grid->show();
}

void HomeScreen::openCombinedSelection() {
    auto* dialog = new CombinedSelectionDialog(lang(), {}, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // A click does not focus the button; the focus still comes back to it.
    if (auto* opener = findChild<QWidget*>(QStringLiteral("combinedAssessmentButton"))) {
        dialog->setReturnFocus(opener);
    }
    QPointer<HomeScreen> self(this);
    connect(dialog, &QDialog::finished, this, [self, dialog](int result) {
        if (!self || result != QDialog::Accepted) {
            return;
        }
        // The choice is read inside the handler because the dialog deletes itself once closed.
        // Accepting with nothing chosen opens no page.
        const QStringList ids = dialog->selectedIds();
        if (ids.isEmpty()) {
            return;
        }
        self->router().push(routes::combinedAssessment(),
                            QVariantMap{{QStringLiteral("calcIds"), ids}});
    });
    dialog->open();
}

void HomeScreen::showConditionSheet(const ClinicalCondition& condition, const QString& lang,
                                    bool wide, QWidget* opener) {
    // Without an opener the screen itself is passed on, so the sheet gets a widget in either case.
    openConditionSheet(container(), router(), condition, lang, wide, opener ? opener : this);
}

void HomeScreen::showEvent(QShowEvent* event) {
    // A show can come before any resize event has built the page; building ahead of the base
    // class's handling means the page is not shown empty.
    if (!m_built) {
        refill();
    }
    ScreenScaffold::showEvent(event);
    // Asks again at each show, because showNewContentIfDue() drops its call while the screen is
    // out of view.
    onNewContentFlag();
}

// Runs from the constructor, on each show and on each change of the flag, so several calls can be
// queued for one flag; the claim in showNewContentIfDue() decides whether one of them opens the
// dialog.
void HomeScreen::onNewContentFlag() {
    if (!container().get(newContentAvailableProvider).value()) {
        return;
    }
    // After the current frame, and only while this screen still exists.
    QTimer::singleShot(0, this, &HomeScreen::showNewContentIfDue);
}

void HomeScreen::showNewContentIfDue() {
    // The dialog opens inside the window of a home screen on view; a screen out of view leaves
    // it to the one on view, or shows it itself when it comes into view.
    if (!container().get(newContentAvailableProvider).value() || !isVisible()) {
        // The flag is read anew here because an answer given elsewhere may have cleared it since
        // the call was queued.
        return;
    }
    // The claim comes after the visibility test, so that a hidden screen does not use it up and
    // leave the one on view without the prompt.
    if (!container().get(newContentPromptProvider).claim()) {
        return;
    }
    showNewContentDialog(this, container(), lang());
}

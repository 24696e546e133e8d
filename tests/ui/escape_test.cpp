// Escape closes what is open and nothing more: an open drop-down's list, a menu, a sheet, a
// tooltip, an expanded language pill or the drug list's filter panel closes, and the page with
// every value typed on it stays where it was. Only once nothing is open does Escape go back.
// Every key and click goes through the window, as the user's do, so that the window's shortcuts
// and its pop-ups see them as they see the user's.

#include "core/data/l10n/i18n.h"
#include "core/models/content_catalog.h"
#include "core/services/pediatric_dose_view_common.h"
#include "system/providers/content_catalog_provider.h"
#include "system/providers/favorites_provider.h"
#include "ui/dialog_lookup.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/select_box.h"
#include "ui/router.h"
#include "ui/screens/calculator_screen.h"
#include "ui/screens/combined_assessment_screen.h"
#include "ui/screens/drug_reference_screen.h"
#include "ui/screens/screen_scaffold.h"
#include "ui/widgets/calc_card.h"
#include "ui/widgets/cor_choice_chip.h"
#include "ui/widgets/drug_filter_panel.h"
#include "ui/widgets/lang_selector.h"

#include "assistants_fixture.h"
#include "kit_fixture.h"
#include "support/generated_catalog.h"
#include "support/router_view.h"
#include "support/window_input.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QToolTip>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace ui_escape_test {

namespace {

const ContentCatalogPtr& escapeCatalog() {
    static const ContentCatalogPtr catalog = [] {
        generated_catalog::Counts counts;
        counts.drugs = 6;
        counts.flowcharts = 2;
        counts.checklists = 1;
        counts.wizards = 1;
        counts.marketProducts = 0;
        return std::make_shared<const ContentCatalog>(generated_catalog::make(counts));
    }();
    return catalog;
}

QString describe(const QWidget* widget) {
    if (!widget) {
        return QStringLiteral("<none>");
    }
    return QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char('#') +
           widget->objectName();
}

// Where the user stands and what the page holds: the screen, the router's place, and every
// value of the page (each field's text, each drop-down's choice, a calculator's values).
struct Standing {
    QPointer<ScreenScaffold> screen;
    QString location;
    int depth = 0;
    QStringList values;
};

QStringList pageValues(ScreenScaffold* screen) {
    QStringList out;
    if (!screen) {
        return out;
    }
    for (const QLineEdit* field : screen->findChildren<QLineEdit*>()) {
        if (field->isVisibleTo(screen)) {
            out.append(describe(field) + QStringLiteral(" = ") + field->text());
        }
    }
    for (const QComboBox* box : screen->findChildren<QComboBox*>()) {
        if (box->isVisibleTo(screen)) {
            out.append(describe(box) + QStringLiteral(" = ") + box->currentText());
        }
    }
    const auto valuesOf = [](const CalcValues& values) {
        QStringList texts;
        for (auto it = values.begin(); it != values.end(); ++it) {
            texts.append(it.key() + QLatin1Char('=') + it.value().textForm());
        }
        return texts.join(QLatin1Char(','));
    };
    if (const auto* calculator = qobject_cast<CalculatorScreen*>(screen)) {
        out.append(QStringLiteral("values ") + valuesOf(calculator->values()));
    }
    if (const auto* combined = qobject_cast<CombinedAssessmentScreen*>(screen)) {
        for (auto it = combined->values().begin(); it != combined->values().end(); ++it) {
            out.append(QStringLiteral("values of ") + it.key() + QLatin1Char(' ') +
                       valuesOf(it.value()));
        }
    }
    if (const auto* drugs = qobject_cast<DrugReferenceScreen*>(screen)) {
        out.append(QStringLiteral("tags ") +
                   drugs->filterPanel()->activeChipLabels().join(QLatin1Char(',')));
    }
    return out;
}

class EscapeTest : public KitFixture, public RouterAndView {
protected:
    void SetUp() override {
        KitFixture::SetUp();
        m_container.overrideProvider(contentCatalogProvider, [](StateContainer&) {
            return std::make_unique<assistants_fixture::FixedCatalogNotifier>(escapeCatalog());
        });
        i18n::setRemoteLocalizationOverlay(escapeCatalog()->localizationTree());
        setLang(QStringLiteral("en"));
        settle(m_container.get(favoritesProvider));
        auto& catalog = m_container.get(contentCatalogProvider);
        ASSERT_TRUE(waitUntil([&catalog] { return catalog.state().hasValue(); }));
        makeRouterAndView(m_container);
        m_view->resize(1000, 800);
        m_view->show();
        m_view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_view.get()));
    }
    void TearDown() override {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
        QToolTip::hideText();
        deleteDialogs();
        freeRouterAndView();
        i18n::setRemoteLocalizationOverlay(TextNode::emptyTable());
        KitFixture::TearDown();
    }

    // Lets what an action started run to its end: posted events, deletions, animations (run
    // to their end at once).
    void settleEvents() {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            for (QWidget* top : QApplication::topLevelWidgets()) {
                for (QAbstractAnimation* animation : top->findChildren<QAbstractAnimation*>()) {
                    if (animation->state() == QAbstractAnimation::Running &&
                        animation->loopCount() == 1 && !animation->group()) {
                        animation->setCurrentTime(animation->totalDuration());
                    }
                }
            }
        }
        QCoreApplication::processEvents();
    }

    ScreenScaffold* screen() const {
        QWidget* page = currentPage();
        if (auto* scaffold = qobject_cast<ScreenScaffold*>(page)) {
            return scaffold;
        }
        return page ? page->findChild<ScreenScaffold*>() : nullptr;
    }

    // The path opened on top of `under`, so that going back has somewhere to go.
    ScreenScaffold* openOver(const QString& under, const QString& path,
                             const QVariantMap& extra = {}) {
        m_router->go(under);
        settleEvents();
        m_router->push(path, extra);
        settleEvents();
        EXPECT_EQ(m_router->depth(), 2) << path.toStdString();
        // Opening a screen leaves the keyboard with the window (no part of it opened as a
        // window of its own on the way).
        EXPECT_EQ(QGuiApplication::focusWindow(), m_view->windowHandle())
            << path.toStdString() << " took the keyboard from the window";
        return screen();
    }

    Standing standing() const {
        return {screen(), m_router->currentLocation(), m_router->depth(), pageValues(screen())};
    }

    // The user still stands where `before` was taken, with the same values on the page.
    void expectStays(const Standing& before, const std::string& what) {
        EXPECT_TRUE(before.screen) << what << ": the screen went";
        EXPECT_EQ(screen(), before.screen.data()) << what << ": another screen shows";
        EXPECT_EQ(m_router->currentLocation(), before.location) << what;
        EXPECT_EQ(m_router->depth(), before.depth) << what;
        EXPECT_EQ(pageValues(screen()), before.values) << what;
    }

    // Once a pop-up over the window has gone, the window system gives the keyboard back to the
    // window under it; the offscreen platform leaves no window with it: the test gives it back.
    void keyboardBackToTheWindow() {
        if (!QGuiApplication::focusWindow() && !QApplication::activePopupWidget() &&
            m_view->isVisible()) {
            m_view->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(m_view.get()));
        }
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        pressKeyThroughWindow(key, modifiers);
        settleEvents();
        keyboardBackToTheWindow();
    }
    // Brings the widget into view as the user scrolls a page, then clicks its middle.
    void click(QWidget* widget, Qt::MouseButton button = Qt::LeftButton) {
        ASSERT_TRUE(widget) << "nothing to click";
        for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(up);
                area && area->widget() && area->widget()->isAncestorOf(widget)) {
                area->ensureWidgetVisible(widget, 20, 60);
            }
        }
        QCoreApplication::processEvents();
        ASSERT_TRUE(widget->visibleRegion().contains(widget->rect().center()))
            << describe(widget).toStdString() << " is out of view";
        clickThroughWindow(widget, widget->rect().center(), button);
        settleEvents();
        keyboardBackToTheWindow();
    }
    // Clicks into the field and types the text, key by key, through the window.
    void typeInto(QLineEdit* field, const QString& text) {
        click(field);
        ASSERT_EQ(QApplication::focusWidget(), field);
        for (const QChar c : text) {
            QTest::keyClick(QGuiApplication::focusWindow(), c.toLatin1());
        }
        settleEvents();
        ASSERT_EQ(field->text(), text);
    }
    // Tabs through the window until the widget has the focus.
    bool tabTo(QWidget* widget) {
        for (int i = 0; i < 400 && QApplication::focusWidget() != widget; ++i) {
            pressKeyThroughWindow(Qt::Key_Tab);
        }
        settleEvents();
        return QApplication::focusWidget() == widget;
    }

    // The shown, enabled widgets of a kind on the screen, in page order.
    template <class W> QList<W*> shownIn(ScreenScaffold* on) const {
        QList<W*> out;
        for (W* widget : on->findChildren<W*>()) {
            if (widget->isVisible() && widget->isEnabled()) {
                out.append(widget);
            }
        }
        return out;
    }

    // The first field of the page gets a value; then each drop-down of the page is opened by
    // the pointer and by Tab and Space, and Escape in its open list closes only the list.
    void expectEscapeClosesOnlyTheLists(const std::string& where) {
        ScreenScaffold* on = screen();
        ASSERT_TRUE(on) << where;
        const QList<QLineEdit*> fields = shownIn<QLineEdit>(on);
        ASSERT_FALSE(fields.isEmpty()) << where << ": no field to type into";
        ASSERT_NO_FATAL_FAILURE(typeInto(fields.first(), QStringLiteral("12")));
        const QList<SelectBox*> boxes = shownIn<SelectBox>(on);
        ASSERT_FALSE(boxes.isEmpty()) << where << ": no drop-down";
        for (const QPointer<SelectBox> box : boxes) {
            ASSERT_TRUE(box) << where;
            const std::string what = where + " " + describe(box).toStdString();
            for (const bool byPointer : {true, false}) {
                SCOPED_TRACE(what + (byPointer ? ", opened by the pointer" : ", by Tab + Space"));
                const Standing before = standing();
                if (byPointer) {
                    click(box);
                } else {
                    // From the field typed into, as a keyboard user goes on.
                    click(fields.first());
                    ASSERT_TRUE(tabTo(box)) << "Tab never reached it";
                    press(Qt::Key_Space);
                }
                ASSERT_TRUE(box->view()->isVisible()) << "the list did not open";
                ASSERT_EQ(QApplication::activePopupWidget(), box->view()->window());
                press(Qt::Key_Escape);
                ASSERT_TRUE(box) << "the page went, with its drop-down";
                EXPECT_FALSE(box->view()->isVisible()) << "the list stayed open";
                EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
                expectStays(before, what);
            }
            // Alt+Left, the other back key, in an open list closes it too: a page never goes
            // while its list stands open.
            const Standing before = standing();
            click(box);
            ASSERT_TRUE(box->view()->isVisible()) << what << ": the list did not open";
            press(Qt::Key_Left, Qt::AltModifier);
            ASSERT_TRUE(box) << what << ": Alt+Left took the page, with its drop-down";
            EXPECT_FALSE(box->view()->isVisible()) << what << ": Alt+Left left the list open";
            expectStays(before, what + ", Alt+Left");
        }
    }

    // With nothing open, Escape goes back: it reaches the screen from where the focus stands.
    void expectEscapeGoesBack(const std::string& where) {
        const QString location = m_router->currentLocation();
        press(Qt::Key_Escape);
        EXPECT_NE(m_router->currentLocation().toStdString(), location.toStdString())
            << where << ": Escape did not go back";
    }
};

// The calculators whose drop-downs the walk found leaving the page (Glasgow-Blatchford's and
// eGFR's sex, Harris-Benedict's formula), and the combined assessment's forms.
TEST_F(EscapeTest, EscapeInACalculatorsOpenListClosesOnlyTheList) {
    for (const char* id : {"glasgow_blatchford", "egfr_ckdepi", "harris_benedict"}) {
        const std::string where = std::string("/calc/") + id;
        SCOPED_TRACE(where);
        ASSERT_TRUE(openOver(QStringLiteral("/"), QStringLiteral("/calc/") + QLatin1String(id)));
        ASSERT_TRUE(qobject_cast<CalculatorScreen*>(screen()));
        ASSERT_NO_FATAL_FAILURE(expectEscapeClosesOnlyTheLists(where));
        auto* calculator = qobject_cast<CalculatorScreen*>(screen());
        ASSERT_TRUE(calculator) << "the calculator went";
        EXPECT_FALSE(calculator->values().isEmpty());
        expectEscapeGoesBack(where);
        EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/"));
    }

    const QVariantMap extra{
        {QStringLiteral("calcIds"),
         QStringList{QStringLiteral("glasgow_blatchford"), QStringLiteral("egfr_ckdepi")}}};
    ASSERT_TRUE(openOver(QStringLiteral("/"), QStringLiteral("/combined-assessment"), extra));
    ASSERT_TRUE(qobject_cast<CombinedAssessmentScreen*>(screen()));
    ASSERT_NO_FATAL_FAILURE(expectEscapeClosesOnlyTheLists("/combined-assessment"));
    expectEscapeGoesBack("/combined-assessment");
}

// The unit converter's unit menu and its substance sheet; the pediatric dosing screen's
// drop-downs in each of its three modes.
TEST_F(EscapeTest, EscapeInTheConverterAndTheDosingToolsClosesOnlyWhatIsOpen) {
    ASSERT_TRUE(openOver(QStringLiteral("/"), QStringLiteral("/unit-converter")));
    ASSERT_NO_FATAL_FAILURE(expectEscapeClosesOnlyTheLists("/unit-converter"));
    {
        const Standing before = standing();
        click(before.screen->findChild<QWidget*>(QStringLiteral("substanceCard")));
        ASSERT_NE(DialogFrame::shownOver(m_view.get()), nullptr) << "the sheet did not open";
        press(Qt::Key_Escape);
        EXPECT_EQ(DialogFrame::shownOver(m_view.get()), nullptr) << "the sheet stayed open";
        expectStays(before, "the substance sheet");
    }
    expectEscapeGoesBack("/unit-converter");

    for (const PediatricDoseModeInfo& mode : pediatricDoseModes()) {
        const std::string where = "/calc/ped_dose " + mode.elementKey.toStdString();
        SCOPED_TRACE(where);
        ASSERT_TRUE(openOver(QStringLiteral("/"), QStringLiteral("/calc/ped_dose")));
        auto* button = screen()->findChild<QAbstractButton*>(mode.elementKey);
        ASSERT_TRUE(button);
        click(button);
        ASSERT_NO_FATAL_FAILURE(expectEscapeClosesOnlyTheLists(where));
        expectEscapeGoesBack(where);
    }
}

// A tile's menu, opened by the pointer and by the menu key, and the flowchart's jump menu:
// Escape closes the menu, the page stays.
TEST_F(EscapeTest, EscapeInAMenuClosesOnlyTheMenu) {
    ASSERT_TRUE(openOver(QStringLiteral("/settings"), QStringLiteral("/")));
    CalcCard* tile = nullptr;
    for (CalcCard* card : shownIn<CalcCard>(screen())) {
        tile = card;
        break;
    }
    ASSERT_TRUE(tile);
    const QPointer<CalcCard> guard(tile);
    for (const bool byPointer : {true, false}) {
        SCOPED_TRACE(byPointer ? "the right button" : "the menu key");
        const Standing before = standing();
        if (byPointer) {
            click(tile, Qt::RightButton);
        } else {
            ASSERT_TRUE(tabTo(tile));
            press(Qt::Key_Menu);
        }
        ASSERT_TRUE(guard);
        ASSERT_NE(tile->openMenu(), nullptr) << "no menu opened";
        press(Qt::Key_Escape);
        ASSERT_TRUE(guard);
        EXPECT_EQ(tile->openMenu(), nullptr) << "the menu stayed open";
        expectStays(before, "the tile's menu");
    }
    expectEscapeGoesBack("/ over the settings");
    EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/settings"));

    const QString flowchart = escapeCatalog()->flowcharts().first().id();
    ASSERT_TRUE(
        openOver(QStringLiteral("/flowcharts"), QStringLiteral("/flowcharts/") + flowchart));
    auto* jump = screen()->findChild<QAbstractButton*>(QStringLiteral("flowchartJumpButton"));
    ASSERT_TRUE(jump);
    const Standing before = standing();
    click(jump);
    ASSERT_TRUE(qobject_cast<QMenu*>(QApplication::activePopupWidget())) << "no menu opened";
    press(Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the menu stayed open";
    expectStays(before, "the jump menu");
    expectEscapeGoesBack("a flowchart");
    EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/flowcharts"));
}

// The language pill opened by Tab: Escape from a language button closes the pill, the focus
// goes back to the pill, and the page stays.
TEST_F(EscapeTest, EscapeClosesTheLanguagePill) {
    ASSERT_TRUE(openOver(QStringLiteral("/"), QStringLiteral("/unit-converter")));
    ASSERT_NO_FATAL_FAILURE(typeInto(screen()->findChild<QLineEdit*>(QStringLiteral("valueField")),
                                     QStringLiteral("5")));
    QPointer<LangSelector> pill;
    for (LangSelector* selector : shownIn<LangSelector>(screen())) {
        pill = selector;
    }
    ASSERT_TRUE(pill);
    const Standing before = standing();
    ASSERT_TRUE(tabTo(pill));
    ASSERT_TRUE(pill->isExpanded()) << "Tab did not open the pill";
    // Tab on to a language: Escape from there closes the pill too.
    ASSERT_TRUE(tabTo(pill->languageButton(QStringLiteral("de"))));
    press(Qt::Key_Escape);
    ASSERT_TRUE(pill) << "the page went, with its pill";
    EXPECT_FALSE(pill->isExpanded()) << "the pill stayed open";
    EXPECT_EQ(QApplication::focusWidget(), pill.data()) << "the focus left the pill";
    expectStays(before, "the language pill");
    expectEscapeGoesBack("/unit-converter");
}

// A tooltip of the app bar, as the pointer resting over its button shows it: Escape hides it at
// once and the page stays; the next Escape goes back.
TEST_F(EscapeTest, EscapeHidesATooltip) {
    ASSERT_TRUE(openOver(QStringLiteral("/"), QStringLiteral("/unit-converter")));
    ASSERT_NO_FATAL_FAILURE(typeInto(screen()->findChild<QLineEdit*>(QStringLiteral("valueField")),
                                     QStringLiteral("5")));
    QWidget* tipped = nullptr;
    for (QWidget* widget : shownIn<QWidget>(screen())) {
        if (widget->toolTip().isEmpty()) {
            continue;
        }
        bool inPill = false;
        for (QWidget* up = widget; up; up = up->parentWidget()) {
            inPill = inPill || qobject_cast<LangSelector*>(up);
        }
        if (!inPill) {
            tipped = widget;
            break;
        }
    }
    ASSERT_TRUE(tipped) << "nothing on the page has a tooltip";
    QTest::mouseMove(m_view->windowHandle(), tipped->mapTo(m_view.get(), tipped->rect().center()));
    settleEvents();
    QHelpEvent help(QEvent::ToolTip, tipped->rect().center(),
                    tipped->mapToGlobal(tipped->rect().center()));
    QApplication::sendEvent(tipped, &help);
    ASSERT_TRUE(QToolTip::isVisible()) << describe(tipped).toStdString() << " shows no tooltip";
    const Standing before = standing();
    press(Qt::Key_Escape);
    EXPECT_FALSE(QToolTip::isVisible()) << "the tooltip stayed";
    expectStays(before, "the tooltip");
    expectEscapeGoesBack("/unit-converter");
}

// The drug list's filter panel opened, a tag chosen, Escape from the chip: the panel closes, the
// focus goes to the chip that opens it, the tag stays chosen and the page stays.
TEST_F(EscapeTest, EscapeClosesTheFilterPanelAndKeepsTheTag) {
    ASSERT_TRUE(openOver(QStringLiteral("/"), QStringLiteral("/drugs")));
    auto* drugs = qobject_cast<DrugReferenceScreen*>(screen());
    ASSERT_TRUE(drugs);
    QPointer<DrugFilterPanel> panel = drugs->filterPanel();
    click(panel->toggleChip());
    ASSERT_TRUE(panel->isOpen());
    QWidget* chip = panel->panelChip(QStringLiteral("renal_dose_adj"));
    ASSERT_TRUE(chip);
    click(chip);
    ASSERT_EQ(panel->activeChipLabels(), QStringList{QStringLiteral("Dose adjustment required")});
    // From the chip in the panel, as the keyboard user stands after choosing it.
    chip->setFocus(Qt::TabFocusReason);
    const Standing before = standing();
    press(Qt::Key_Escape);
    ASSERT_TRUE(panel) << "the page went, with its filter panel";
    EXPECT_FALSE(panel->isOpen()) << "the panel stayed open";
    EXPECT_EQ(QApplication::focusWidget(), panel->toggleChip());
    EXPECT_EQ(panel->activeChipLabels(), QStringList{QStringLiteral("Dose adjustment required")});
    expectStays(before, "the filter panel");
    expectEscapeGoesBack("/drugs");
    EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/"));
}

} // namespace

} // namespace ui_escape_test

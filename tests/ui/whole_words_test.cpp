// Wrapped texts keep their words whole: at a narrow width a long German word is never split in
// two ("Intensivüberwachu" / "ng"); it stands whole on a line or, when wider than the whole line,
// is cut with "…". And no text makes its page wider than the window.

#include "core/data/all_calculators.h"
#include "core/data/clinical_conditions.h"
#include "core/data/score_rules.h"
#include "system/providers/content_catalog_provider.h"
#include "system/providers/theme_provider.h"
#include "ui/app_router.h"
#include "ui/dialog_lookup.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/text_label.h"
#include "ui/router.h"
#include "ui/screens/content_loading_screen.h"
#include "ui/screens/home_sections.h"
#include "ui/widgets/calc_form.h"
#include "ui/widgets/drug_filter_panel.h"
#include "ui/widgets/drug_page_parts.h"
#include "ui/widgets/rule_banner.h"
#include "ui/widgets/site_footer.h"

#include "drug_catalog_fixture.h"
#include "support/layout_checks.h"
#include "support/router_view.h"
#include "support/screenshot.h"
#include "whole_words.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

#include <stdexcept>

namespace ui_whole_words_test {

namespace {

// A catalog that cannot be loaded, failing with a long German message.
class FailingCatalogNotifier : public ContentCatalogNotifier {
protected:
    // The co_return after the throw is never reached, but it makes this function a coroutine. The
    // exception is therefore kept in the returned task and raised where the task is awaited;
    // without co_return it would fly straight out of the call to build().
    QCoro::Task<ContentCatalogPtr> build() override {
        throw std::runtime_error("Zeitüberschreitung bei der Verbindung zum Inhaltsserver; "
                                 "Netzwerkkonfigurationsüberprüfung empfohlen.");
        co_return ContentCatalogPtr();
    }
};

// A new value needs a branch in build(), a name in nameOf() and an entry in the lists of both
// tests; the lists are written by hand, so a value left out of them is simply not tested.
enum class Place {
    conditionSheet,
    contentLoadingError,
    drugReference,
    newContentDialog,
    drugCards,
    calcFieldWarning,
    drugFilterPanel,
    ruleBanner,
    siteFooter,
};

// Builds one place at a time from the fixture's shared container and router. Widgets made here go
// into m_owned, while the router's view and the new content dialog are kept elsewhere and must be
// hidden or deleted separately between builds.
class WholeWordsTest : public DrugScreensFixture, public RouterAndView {
protected:
    void SetUp() override {
        DrugScreensFixture::SetUp();
        makeRouterAndView(m_container);
    }
    // The order matters: the widgets go first because they were built on the router and the
    // containers. In particular the ContentLoadingScreen refers to *m_failing, so m_owned is
    // emptied before that container is reset, and the base fixture is torn down last.
    void TearDown() override {
        m_owned.clear();
        freeRouterAndView();
        m_failing.reset();
        deleteDialogs();
        DrugScreensFixture::TearDown();
    }

    // processEvents() alone does not reliably carry out deleteLater() when no outer event loop
    // runs, so deferred deletes are sent by hand. Several rounds let events posted while handling
    // one round, such as a layout request after a resize, be handled in the next.
    static void settleEvents() {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // A top-level widget the test owns.
    QWidget* own(QWidget* widget) {
        // The widget must stay without a parent: a parent destroyed first would delete it and
        // leave this pointer dangling.
        m_owned.emplace_back(widget);
        return widget;
    }

    // A plain column holding the widgets, as a page would.
    QWidget* column(const QList<QWidget*>& parts) {
        auto* page = own(new QWidget);
        page->setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->setSpacing(12);
        for (QWidget* part : parts) {
            // The layout makes each part a child of the page, so only the page is put in m_owned
            // and the parts are deleted with it.
            layout->addWidget(part);
        }
        // The stretch takes the spare height, so the parts stay at the top with their own heights
        // instead of being spread over the page.
        layout->addStretch(1);
        return page;
    }

    // Builds the place in the language and shows it at the width; gives the top-level widget.
    QWidget* build(Place place, const QString& lang, int width) {
        // Set before anything is built, since several places, such as the router's pages, are
        // given no language argument.
        setLang(lang);
        const AppTheme& theme = AppTheme::of(m_container);
        QWidget* root = nullptr;
        switch (place) {
        case Place::conditionSheet: {
            // The first condition is only a fallback: if the id is not found, the sheet is still
            // built, with another condition's texts.
            ClinicalCondition condition = conditions::clinicalConditions().first();
            for (const ClinicalCondition& c : conditions::clinicalConditions()) {
                if (c.conditionId == QLatin1String("icu_monitoring")) {
                    condition = c;
                }
            }
            root = own(new ConditionSheet(m_container, *m_router, condition, lang, true, [] {}));
            break;
        }
        case Place::contentLoadingError: {
            // A container of its own lets the catalog fail without touching m_container, which the
            // other places use.
            m_failing = std::make_unique<StateContainer>();
            // The path is captured by value below because the container may run the factories
            // after this branch has ended.
            const QString path = m_dir.filePath(QStringLiteral("failing.ini"));
            m_failing->overrideProvider(sharedPreferencesProvider, [path](StateContainer&) {
                return std::make_unique<PreferenceStoreHolder>(
                    [path](StateContainer&) { return openPreferenceStore(path); });
            });
            m_failing->overrideProvider(contentCatalogProvider, [](StateContainer&) {
                return std::make_unique<FailingCatalogNotifier>();
            });
            auto& failingTheme = m_failing->get(themeProvider);
            settle(failingTheme);
            // The separate container does not follow a theme set on m_container, so its theme is
            // compared with the shared one and toggled when they differ. Otherwise a dark
            // screenshot could show this screen light.
            if (failingTheme.current() != m_container.get(themeProvider).current()) {
                waitFor(failingTheme.toggle());
            }
            // The load is settled before the screen is built, so that the error texts are there to
            // look at and not a loading state.
            settle(m_failing->get(contentCatalogProvider));
            root = own(new ContentLoadingScreen(*m_failing));
            break;
        }
        case Place::drugReference:
            m_router->go(QStringLiteral("/drugs"));
            // The view belongs to RouterAndView and is not put in m_owned; the tests hide it after
            // use and TearDown frees it.
            root = m_view.get();
            break;
        case Place::newContentDialog: {
            // The dialog stands inside the window, its margins beside it: a window this much
            // wider gives the dialog the width under test.
            m_router->go(QStringLiteral("/"));
            m_view->resize(width + 2 * DialogFrame::windowMargin, 700);
            m_view->show();
            settleEvents();
            // Setting the flag makes the app open the dialog by itself, so it is waited for and
            // then looked up. If it never appears, root stays null, the sizing below is skipped
            // and the caller's ASSERT_NE reports it.
            m_container.get(newContentAvailableProvider).set(true);
            waitUntil([this] { return newContentDialog() != nullptr; });
            root = newContentDialog();
            break;
        }
        case Place::drugCards: {
            drug_monograph_view::SectionColors colors{0xFFC62828, 0xFFEF9A9A, 0xFFFFEBEE,
                                                      0xFF3A1A1A};
            auto* section = new drug_page_parts::SectionCard(
                theme, QStringLiteral("warning_amber"),
                QStringLiteral("Kontraindikationen und Anwendungsbeschränkungen"),
                drug_page_parts::SectionCard::plainBody(
                    theme,
                    QStringLiteral("Überempfindlichkeit; Blutungsneigung; "
                                   "Thrombozytenfunktionsstörungen; Schwangerschaftsdrittel."),
                    QColor::fromRgba(0xFFC62828)),
                colors, drug_page_parts::SectionCard::Look::plain);
            drug_monograph_view::MarketSectionView market;
            market.title = QStringLiteral("Handelspräparate");
            market.rows = {{QStringLiteral("Coumadin 5 mg"), QStringLiteral("B01AA03"),
                            QStringLiteral("/market-products/mp_warf1")}};
            market.moreText = QStringLiteral("3 weitere Fertigarzneimittelzubereitungen");
            market.seeAllText = QStringLiteral("Alle anzeigen (8)");
            market.seeAllLocation = QStringLiteral("/market-products?drug=warfarin");
            auto* products =
                new drug_page_parts::MarketProductsCard(theme, market, [](const QString&) {});
            drug_monograph_view::SourceView source;
            source.title = QStringLiteral("Quelle");
            source.reference = QStringLiteral("Arzneimittelkommission der deutschen Ärzteschaft: "
                                              "Arzneiverordnung in der Praxis, 2024.");
            source.urlText = QStringLiteral("https://example.org/drugs/warfarin");
            auto* sourceCard = new drug_page_parts::SourceCard(theme, source);
            root = column({section, products, sourceCard});
            break;
        }
        case Place::calcFieldWarning: {
            const CalculatorPtr bmi = all_calculators::findDefinedCalculatorById("bmi");
            // The fixed date keeps the form from depending on the day the test is run.
            auto* form = new CalcForm(
                QStringLiteral("bmi"), bmi->fields, {}, lang, [](const CalcValues&) {},
                [] { return QDate(2026, 9, 10); });
            root = column({form});
            root->resize(width, 600);
            // The form is shown before typing, so that the key clicks reach visible fields.
            root->show();
            for (QLineEdit* edit : form->findChildren<QLineEdit*>()) {
                // Seven digits are far more than a body measure can have, which brings up the
                // field warnings whose wrapping is looked at.
                QTest::keyClicks(edit, QStringLiteral("1234567"));
            }
            break;
        }
        case Place::drugFilterPanel:
            root = column({new DrugFilterPanel(theme, {}, {}, {}, lang, true, {})});
            break;
        case Place::ruleBanner: {
            // As with the condition above, the first rule stands in when the key is not found.
            ScoreRule rule = conditions::scoreRules().first();
            for (const ScoreRule& r : conditions::scoreRules()) {
                if (r.messageKey == QLatin1String("rules.wells_pe_high")) {
                    rule = r;
                }
            }
            root = column({new RuleBanner(rule, lang, nullptr)});
            break;
        }
        case Place::siteFooter:
            root = column({new SiteFooter(lang, nullptr)});
            break;
        }
        if (root) {
            // The router's view gets a fixed height. Other widgets get the height their wrapped
            // content needs at this width; heightForWidth() gives -1 when the height does not
            // depend on the width, and then 700 is used.
            root->resize(width, root == m_view.get()              ? 900
                                : root->heightForWidth(width) > 0 ? root->heightForWidth(width)
                                                                  : 700);
            root->show();
            settleEvents();
            // Handling events may have changed the size, so the width is asked for once more. Qt
            // does not shrink a widget below its minimum width, so a text that forces its page
            // wider still shows up as root->width() being larger than asked.
            root->resize(width, root->height());
            settleEvents();
        }
        return root;
    }

    // Searches the open windows because the app creates the dialog and hands out no pointer to it.
    // Hidden dialogs are passed over, so one that has been closed but not yet deleted is not taken
    // for the new one.
    static QDialog* newContentDialog() {
        for (QWidget* widget : windowsAndDialogs()) {
            auto* dialog = qobject_cast<QDialog*>(widget);
            if (dialog && dialog->isVisible() &&
                dialog->objectName() == QLatin1String("newContentDialog")) {
                return dialog;
            }
        }
        return nullptr;
    }

    // Declared before m_owned, so that even by plain member destruction the widgets go before the
    // container they use.
    std::unique_ptr<StateContainer> m_failing;
    std::vector<std::unique_ptr<QWidget>> m_owned;
};

// The names appear in failure traces and in screenshot names, so changing one also changes which
// picture is compared.
const char* nameOf(Place place) {
    switch (place) {
    case Place::conditionSheet:
        return "condition_sheet";
    case Place::contentLoadingError:
        return "content_loading_error";
    case Place::drugReference:
        return "drug_reference";
    case Place::newContentDialog:
        return "new_content_dialog";
    case Place::drugCards:
        return "drug_cards";
    case Place::calcFieldWarning:
        return "calc_field_warning";
    case Place::drugFilterPanel:
        return "drug_filter_panel";
    case Place::ruleBanner:
        return "rule_banner";
    case Place::siteFooter:
        return "site_footer";
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // about a place without a name.
    return "";
}

} // namespace

// Builds each place at a narrow width, then checks three things: the page kept its width, no
// widget overflows, and each word of each shown line is either whole in the label's full text or
// ends in "…".
TEST_F(WholeWordsTest, LongGermanWordsStayWholeAndNoTextWidensItsPage) {
    struct Case {
        Place place;
        int width;
        QStringList labels; // object names of the texts looked at
    };
    const QList<Case> cases = {
        {Place::conditionSheet, 320, {"sheetTitle"}},
        {Place::contentLoadingError, 300, {"errorTitle", "errorMessage"}},
        {Place::drugReference, 300, {"drugsTitle", "drugsHeaderTitle", "drugsHeaderSubtitle"}},
        {Place::newContentDialog, 320, {"newContentTitle", "newContentMessage"}},
        {Place::drugCards,
         240,
         {"cardTitle", "sectionText", "marketProductsMore", "sourceReference"}},
        {Place::calcFieldWarning, 200, {"calcFieldWarning"}},
        {Place::drugFilterPanel, 360, {"drugFilterGroupTitle"}},
        {Place::ruleBanner, 240, {"ruleMessage"}},
        {Place::siteFooter, 240, {"footerDisclaimer", "footerText"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(nameOf(c.place));
        QWidget* root = build(c.place, QStringLiteral("de"), c.width);
        // A failed ASSERT leaves the whole test, so the remaining cases are not run and the
        // clean-up is left to TearDown.
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->width(), c.width) << "the page widened";
        // A word wider than its whole line may be cut with "…" here; nothing may push the page
        // wider or out of the window.
        QStringList overflowing;
        for (const QString& problem : overflowingWidgets(root)) {
            // Cut texts are told apart by the wording of the helper's message; if that wording
            // changes, permitted cuts are counted as overflow here.
            if (!problem.contains(QLatin1String(" is cut: "))) {
                overflowing.append(problem);
            }
        }
        EXPECT_TRUE(overflowing.isEmpty()) << overflowing.join(QLatin1String("\n")).toStdString();
        // Guards against a case that passes because nothing was checked, for instance after an
        // object name changed. The count is for the whole case: one visible label is enough, even
        // if another listed name finds none.
        int looked = 0;
        for (const QString& name : c.labels) {
            for (QWidget* widget : root->findChildren<QWidget*>(name)) {
                if (!widget->isVisible()) {
                    continue;
                }
                ++looked;
                // Only a TextLabel can tell which lines it shows, so any other widget under a
                // listed name is a failure, reported with its class and, for a QLabel, its text.
                const auto* label = qobject_cast<TextLabel*>(widget);
                if (!label) {
                    const auto* plain = qobject_cast<QLabel*>(widget);
                    ADD_FAILURE() << name.toStdString() << " is a "
                                  << widget->metaObject()->className()
                                  << ", which may break its words: \""
                                  << (plain ? plain->text().toStdString() : std::string()) << "\"";
                    continue;
                }
                // The label may be nested deep, so its corner is mapped to the root's coordinates.
                // QRect::right() is left + width - 1: a label filling a 240 wide root from 0 ends
                // at 239.
                const QRect box(label->mapTo(root, QPoint(0, 0)), label->size());
                EXPECT_LE(box.right(), root->width()) << name.toStdString();
                const QStringList lines = label->shownLines();
                EXPECT_FALSE(lines.isEmpty()) << name.toStdString();
                for (const QString& line : lines) {
                    for (const QString& word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                        // For "Intensivüberwachung" split after 17 letters, "Intensivüberwachu" is
                        // followed by "n" and "ng" is preceded by "u", so both pieces fail. A
                        // piece that ends in a hyphen passes, since a line may break there.
                        const bool whole = standsWhole(label->text(), word);
                        // A shortened word is usually not found in the full text because of its
                        // added "…", so it is accepted by its ending.
                        const bool cut = word.endsWith(QStringLiteral("…"));
                        EXPECT_TRUE(whole || cut)
                            << name.toStdString() << ": \"" << word.toStdString() << "\" in \""
                            << label->text().toStdString() << "\"";
                    }
                }
            }
        }
        EXPECT_GT(looked, 0) << "no text found";
        // The view and container are reused by the next case. The dialog is not in m_owned and is
        // deleted separately, and the flag goes back to false so that the dialog does not come up
        // over another place and a later set(true) is a change again.
        m_owned.clear();
        deleteDialogs(windowsAndDialogs());
        m_view->hide();
        m_container.get(newContentAvailableProvider).set(false);
    }
}

// Takes a picture of each place for every combination of language, theme and width that the series
// runs through.
TEST_F(WholeWordsTest, Screenshots) {
    const QList<Place> places = {
        Place::conditionSheet,   Place::contentLoadingError, Place::drugReference,
        Place::newContentDialog, Place::drugCards,           Place::calcFieldWarning,
        Place::drugFilterPanel,  Place::ruleBanner,          Place::siteFooter,
    };
    for (const Place place : places) {
        ScreenshotSeries series;
        series.widths = {400, 900};
        series.applyTheme = [this](bool dark) {
            setDark(dark);
        };
        series.run([&](const ScreenshotCase& shot) {
            SCOPED_TRACE(nameOf(place));
            QWidget* root = build(place, shot.lang, shot.width);
            // Inside the lambda a failed ASSERT ends only this shot, not the test.
            ASSERT_NE(root, nullptr);
            // The first arg() call fills %1 to %3 together and the second puts the width in %4, so
            // the drug cards in German at 400 give "words_drug_cards_", the mode, then "_de_400".
            expectScreenshot(root,
                             QStringLiteral("words_%1_%2_%3_%4")
                                 .arg(QString::fromLatin1(nameOf(place)), shot.mode(), shot.lang)
                                 .arg(shot.width),
                             shot.dark);
            // Cleaned up after each shot, not each place, because build() makes new widgets every
            // time.
            m_owned.clear();
            deleteDialogs(windowsAndDialogs());
            m_view->hide();
            m_container.get(newContentAvailableProvider).set(false);
        });
    }
}

} // namespace ui_whole_words_test

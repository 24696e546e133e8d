/*
 * Follows inline links from their mark-up to the screen they open. The plain tests cover parsing
 * text into segments and turning a reference such as "calc:bmi" into a route. The fixture tests
 * build the widget with a real router over the application's route table, in which the calculator,
 * drug and flowchart screens are replaced by stubs that note their id. A tap, a key or a direct
 * navigate call therefore shows up in the router's location and depth, and in the list of opened
 * screens. The last test takes pictures in both themes at two widths.
 */
#include "core/data/all_calculators.h"
#include "core/text/inline_links.h"
#include "ui/app_router.h"
#include "ui/router.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/linked_text.h"

#include "kit_fixture.h"
#include "support/router_view.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace ui_kit_linked_text_test {

namespace {

using inline_links::Segment;

// A defined calculator id, or empty when the registry holds none yet.
QString someDefinedCalculator() {
    const CalculatorList& all = allCalculators();
    for (const CalculatorPtr& calc : all) {
        // The first entry with another id is taken, so the tests depend on no particular
        // calculator being registered.
        if (calc->id != QLatin1String("unit_converter") && calc->id != QLatin1String("ped_dose")) {
            return calc->id;
        }
    }
    return {};
}

// The container's base is listed first, so on destruction the router and its view go before the
// container they were built with.
class KitLinkedTextTest : public KitFixture, public RouterAndView {
protected:
    void SetUp() override {
        KitFixture::SetUp();
        // The table is a local copy whose rows are changed in place. All replacements must be done
        // before the router is made from it at the end of this method.
        QList<RouteRow> table = appRouteTable();
        findRouteRow(table, QStringLiteral("/calc/:id"))->screen =
            [this](StateContainer&, Router&, const RouteState& s) -> QWidget* {
            // An entry reads "calc bmi", or "calc bmi summary" when the route's extra data asks
            // for the linked summary. This is how a test tells the two ways of opening a
            // calculator apart.
            m_opened.append("calc " + s.param(QStringLiteral("id")) +
                            (route_args::showLinkedSummary(s.extra) ? " summary" : ""));
            return new QLabel();
        };
        findRouteRow(table, QStringLiteral("/drugs/:id"))->screen =
            [this](StateContainer&, Router&, const RouteState& s) -> QWidget* {
            m_opened.append("drug " + s.param(QStringLiteral("id")));
            return new QLabel();
        };
        findRouteRow(table, QStringLiteral("/flowcharts/:id"))->screen =
            [this](StateContainer&, Router&, const RouteState& s) -> QWidget* {
            m_opened.append("flowchart " + s.param(QStringLiteral("id")));
            return new QLabel();
        };
        makeRouterAndView(m_container, table);
    }

    // A text whose pills lead through the application's router.
    std::unique_ptr<LinkedText> linked(const QString& text, bool openCalcWithSummary = false) {
        auto view = std::make_unique<LinkedText>(text, std::nullopt, openCalcWithSummary);
        // The view gets a plain pointer to the router. The tests keep the view in a local
        // variable, so it is gone before the fixture's router is.
        view->setNavigator(m_router.get());
        return view;
    }

    // Filled in the order the stub screens are built. A link that leads nowhere adds no entry, so
    // comparing the whole list also proves that nothing else was opened.
    QStringList m_opened;
};

} // namespace

TEST(KitInlineLinks, ParsesTheMarkUp) {
    struct Case {
        QString text;
        QList<Segment> segments;
    };
    // A segment holds whether it is a link, its text and its reference. Neighbouring links have no
    // empty segment between them, and empty text gives no segments at all. Mark-up that is not
    // closed, or has an empty label or reference, stays in one piece with the plain text around
    // it.
    const QList<Case> cases{
        {"no links here", {{false, "no links here", {}}}},
        {"", {}},
        {"See [BMI](calc:bmi) now",
         {{false, "See ", {}}, {true, "BMI", "calc:bmi"}, {false, " now", {}}}},
        {"[a](drug:x)[b](flowchart:y)", {{true, "a", "drug:x"}, {true, "b", "flowchart:y"}}},
        {"open [BMI(calc:bmi) and [x](drug:y", {{false, "open [BMI(calc:bmi) and [x](drug:y", {}}}},
        {"[]() [x]()", {{false, "[]() [x]()", {}}}},
        {"[two words](exam:a:b)", {{true, "two words", "exam:a:b"}}},
        {"[line\nbreak](drug:a\n)", {{true, "line\nbreak", "drug:a\n"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(inline_links::parse(c.text), c.segments) << c.text.toStdString();
    }
}

TEST(KitInlineLinks, TargetsAndRoutes) {
    struct Case {
        QString reference;
        std::optional<QString> route;
    };
    // A reference that parses as a link need not have a route: the target must also fit a strict
    // pattern. Capitals, blanks, a second colon and an empty target are refused. The row with a
    // final line break matters because a regular expression ending in "$" would let it through.
    // "wizard" and "exam" lead to the same path.
    const QList<Case> cases{
        {"calc:bmi", "/calc/bmi"},
        {"calc:BMI", std::nullopt},
        {"calc: bmi", std::nullopt},
        {"calc:bmi\n", std::nullopt},
        {"calc:", std::nullopt},
        {"calc", std::nullopt},
        {"drug:para-cetamol_2", "/drugs/para-cetamol_2"},
        {"wizard:chest", "/assistants/wizard/chest"},
        {"exam:chest", "/assistants/wizard/chest"},
        {"checklist:neuro", "/assistants/checklist/neuro"},
        {"flowchart:sepsis", "/flowcharts/sepsis"},
        {"flowchart:a:b", std::nullopt},
        {"video:abc", std::nullopt},
        {"javascript:alert", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(inline_links::routeFor(c.reference), c.route) << c.reference.toStdString();
    }
    // Without a colon the whole reference counts as the type. With several, only the first one
    // splits, so "exam:a:b" has the target "a:b".
    EXPECT_EQ(inline_links::typeWordOf("nocolon"), QStringLiteral("nocolon"));
    EXPECT_EQ(inline_links::targetOf("exam:a:b"), QStringLiteral("a:b"));
    for (const char* gated : {"calc", "drug", "wizard", "exam", "checklist"}) {
        EXPECT_TRUE(inline_links::isGatedLinkType(gated)) << gated;
    }
    EXPECT_FALSE(inline_links::isGatedLinkType("flowchart"));
    EXPECT_FALSE(inline_links::isGatedLinkType("video"));
}

TEST_F(KitLinkedTextTest, PillsByTypeAndPlainLabels) {
    const QString calc = someDefinedCalculator();
    // Eight links are written here and seven become pills: "no_such_calc" fits the target pattern
    // but is not a registered calculator, so it is shown as plain text. A registered calculator,
    // if there is one, adds an eighth pill at the end, which leaves the indexes used below
    // unchanged.
    const QString text =
        QStringLiteral("Give [Aspirin](drug:aspirin), see [Sepsis](flowchart:sepsis), "
                       "[Chest](wizard:chest), [Exam](exam:e1), [Neuro](checklist:n1), "
                       "[Video](video:v1), [Nothing](calc:no_such_calc), [Bad](calc:BMI)") +
        (calc.isEmpty() ? QString() : " and [Score](calc:" + calc + ")");
    auto view = linked(text);
    view->resize(600, view->heightForWidth(600));
    QStringList types;
    QStringList labels;
    for (const LinkedText::Pill& pill : view->pills()) {
        types.append(pill.type);
        labels.append(pill.label);
    }
    // "calc:BMI" fails the target pattern, so no calculator check applies: a pill whose tap
    // does nothing.
    QStringList expectedTypes{"drug", "flowchart", "wizard", "exam", "checklist", "video", "calc"};
    if (!calc.isEmpty()) {
        expectedTypes.append("calc");
    }
    EXPECT_EQ(types, expectedTypes);
    const QList<LinkedText::Pill> pills = view->pills();
    EXPECT_EQ(pills[0].color, QColor::fromRgba(0xFFE53E3E));
    EXPECT_EQ(pills[0].icon, QStringLiteral("medication"));
    EXPECT_EQ(pills[1].color, QColor::fromRgba(0xFF9F7AEA));
    EXPECT_EQ(pills[2].color, QColor::fromRgba(0xFF38A169));
    // "video" has no route and no colour of its own here: its pill takes the theme's primary
    // colour and the general link icon.
    EXPECT_EQ(pills[5].color, AppTheme::light().primary);
    EXPECT_EQ(pills[5].icon, QStringLiteral("link"));
    EXPECT_EQ(pills[6].color, QColor::fromRgba(0xFF3182CE));
    EXPECT_EQ(pills[6].icon, QStringLiteral("calculate"));
    view->handleNavigate(pills[6].reference, false);
    EXPECT_TRUE(m_opened.isEmpty());
    // Calculator links that cannot be followed read as their label, without brackets.
    EXPECT_TRUE(view->shownPlainText().contains(QStringLiteral(", Nothing, ")));
    EXPECT_FALSE(view->shownPlainText().contains(QLatin1Char('[')));
    // A drug target with an upper-case letter is a pill that goes nowhere.
    auto upper = linked(QStringLiteral("[Drug](drug:Aspirin)"));
    ASSERT_EQ(upper->pills().size(), 1);
    upper->handleNavigate(upper->pills()[0].reference, false);
    EXPECT_TRUE(m_opened.isEmpty());
    // Depth 1 is the start page alone, so nothing was pushed.
    EXPECT_EQ(m_router->depth(), 1);

    auto plain = linked(QStringLiteral("Just words."));
    EXPECT_TRUE(plain->pills().isEmpty());
    EXPECT_EQ(plain->shownPlainText(), QStringLiteral("Just words."));
}

TEST_F(KitLinkedTextTest, TapsOpenTheirRoutes) {
    auto view = linked(QStringLiteral("[Aspirin](drug:aspirin) [Sepsis](flowchart:sepsis) "
                                      "[Odd](video:x) [Two](flowchart:a:b)"));
    // The clicks below aim at the pills' rectangles, which depend on how the text wraps. Giving
    // the widget the height it needs at this width keeps every line, and so every click point,
    // inside it.
    view->resize(500, view->heightForWidth(500));
    view->show();
    const QList<LinkedText::Pill> pills = view->pills();
    ASSERT_EQ(pills.size(), 4);
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, pills[0].rect.center().toPoint());
    EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/drugs/aspirin"));
    EXPECT_EQ(m_router->depth(), 2); // pushed: back returns to the text
    m_router->pop();
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, pills[1].rect.center().toPoint());
    EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/flowcharts/sepsis"));
    m_router->pop();
    // "video" has no route and "a:b" is not a valid target, so both calls must leave the router
    // where it is.
    view->handleNavigate(pills[2].reference, false);
    view->handleNavigate(pills[3].reference, false);
    EXPECT_EQ(m_router->depth(), 1);
    EXPECT_EQ(m_opened, (QStringList{"drug aspirin", "flowchart sepsis"}));

    // The gate withholds the drug link, never the flowchart link.
    view->setGateActive(true);
    // Four pills less the drug one.
    EXPECT_EQ(view->pills().size(), 3);
    // The drug pill is gone by now, so the reference is passed in directly: navigation itself has
    // to refuse it, not just the display.
    view->handleNavigate(QStringLiteral("drug:aspirin"), true);
    EXPECT_EQ(m_router->depth(), 1);
    view->handleNavigate(QStringLiteral("flowchart:sepsis"), true);
    EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/flowcharts/sepsis"));
}

// The pills are Tab stops in reading order between the controls around the text, each ringed
// while it has the focus; Enter, Return and Space open it, a click on it too. A theme change
// while a pill has the focus keeps the focus on that pill.
TEST_F(KitLinkedTextTest, PillsAreReachedByTabRingedAndOpenedByKeys) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* before = new QLineEdit(&window);
    before->setObjectName(QStringLiteral("before"));
    column->addWidget(before);
    auto* text = new LinkedText(QStringLiteral("Give [Aspirin](drug:aspirin) now, then follow "
                                               "[Sepsis](flowchart:sepsis) or [Odd](video:x)."),
                                std::nullopt, false, &window);
    text->setNavigator(m_router.get());
    column->addWidget(text);
    auto* after = new QLineEdit(&window);
    after->setObjectName(QStringLiteral("after"));
    column->addWidget(after);
    window.resize(260, 200); // narrow: the pills fall on more than one line
    window.show();
    window.activateWindow();
    // Keyboard focus exists only in an active window. Without this wait the focus widget could be
    // null, and the key helper below sends its keys to that widget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    before->setFocus(Qt::OtherFocusReason);

    const QList<QWidget*> buttons = text->pillButtons();
    ASSERT_EQ(buttons.size(), 3);
    QStringList names;
    for (QWidget* button : buttons) {
        names << button->accessibleName();
        EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
    }
    EXPECT_EQ(names, (QStringList{"Aspirin", "Sepsis", "Odd"}));

    // Sends Tab to whichever widget has the focus and returns the one that has it afterwards. With
    // Shift, Qt moves backwards instead.
    const auto tab = [](Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
        QCoreApplication::processEvents();
        return QApplication::focusWidget();
    };
    for (QWidget* button : buttons) {
        // The picture is taken before Tab moves the focus here, so the two grabs differ only by
        // what the focus changes.
        const QImage unfocused = button->grab().toImage();
        ASSERT_EQ(tab(), button);
        EXPECT_NE(button->grab().toImage(), unfocused)
            << button->accessibleName().toStdString() << " shows no focus ring";
    }
    EXPECT_EQ(tab(), after);
    EXPECT_EQ(tab(Qt::ShiftModifier), buttons[2]);
    // This leaves the focus on the second pill, which the theme check below relies on.
    EXPECT_EQ(tab(Qt::ShiftModifier), buttons[1]);

    // A theme change rebuilds the pills' colours, not the pills.
    AppTheme::applyToApplication(true);
    QCoreApplication::processEvents();
    // The lists hold pointers, so equality means the very same widgets survived. Had they been
    // built anew, the focus would have been lost with the old ones.
    EXPECT_EQ(text->pillButtons(), buttons);
    EXPECT_EQ(QApplication::focusWidget(), buttons[1]);
    AppTheme::applyToApplication(false);

    struct Case {
        int pill;
        std::optional<Qt::Key> key; // none: a click
        const char* opens;
    };
    const Case cases[] = {
        {1, Qt::Key_Return, "/flowcharts/sepsis"},
        {0, Qt::Key_Enter, "/drugs/aspirin"},
        {0, Qt::Key_Space, "/drugs/aspirin"},
        {1, std::nullopt, "/flowcharts/sepsis"},
        {2, Qt::Key_Return, ""}, // a link kind that leads nowhere
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pill);
        QWidget* button = buttons[c.pill];
        if (c.key) {
            // A key goes to a pill that already has the focus, while the click case sets none
            // first and so tests the mouse alone.
            button->setFocus(Qt::TabFocusReason);
            QTest::keyClick(button, *c.key);
        } else {
            QTest::mouseClick(button, Qt::LeftButton);
        }
        // An empty string marks a link that opens nothing; its first character is the terminating
        // zero, so the test is false.
        if (*c.opens) {
            EXPECT_EQ(m_router->currentLocation(), QString::fromLatin1(c.opens));
            EXPECT_EQ(m_router->depth(), 2);
            // Going back to depth 1 lets each case expect exactly 2 after its own push.
            m_router->pop();
        } else {
            EXPECT_EQ(m_router->depth(), 1);
        }
    }
    // Five cases but four entries: the last one, on the "video" pill, builds no screen.
    EXPECT_EQ(m_opened, (QStringList{"flowchart sepsis", "drug aspirin", "drug aspirin",
                                     "flowchart sepsis"}));

    // A new text on the shown page: its pills still come between the two fields.
    text->setText(QStringLiteral("[One](drug:one) and [Two](drug:two)"));
    QCoreApplication::processEvents();
    ASSERT_EQ(text->pillButtons().size(), 2);
    before->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(tab(), text->pillButtons()[0]);
    EXPECT_EQ(tab(), text->pillButtons()[1]);
    EXPECT_EQ(tab(), after);
}

TEST_F(KitLinkedTextTest, FlowchartCalculatorLinksOpenTheLinkedSummary) {
    const QString calc = someDefinedCalculator();
    // With an empty id the reference would be just "calc:", and the checks below would say nothing
    // about calculators.
    ASSERT_FALSE(calc.isEmpty()) << "the registry defines calculators";
    // The flag set here makes the calculator open with its summary. The second view leaves it at
    // its default, and the two entries in the final list differ by just that word.
    auto flowchart = linked("[Score](calc:" + calc + ")", true);
    ASSERT_EQ(flowchart->pills().size(), 1);
    flowchart->handleNavigate(flowchart->pills()[0].reference, false);
    auto ordinary = linked("[Score](calc:" + calc + ")");
    ordinary->handleNavigate(ordinary->pills()[0].reference, false);
    // An unregistered calculator is refused even when navigation is called directly, so the list
    // still ends up with two entries.
    ordinary->handleNavigate(QStringLiteral("calc:no_such_calc"), false);
    EXPECT_EQ(m_opened, (QStringList{"calc " + calc + " summary", "calc " + calc}));
}

TEST_F(KitLinkedTextTest, Screenshots) {
    const QString calc = someDefinedCalculator();
    const QString text =
        QStringLiteral("In suspected sepsis start [Ceftriaxone](drug:ceftriaxone) early, follow "
                       "[Sepsis pathway](flowchart:sepsis) and run the [Chest exam](exam:chest) "
                       "with the [Neuro checklist](checklist:neuro).\nScore it: [Score](calc:") +
        (calc.isEmpty() ? QStringLiteral("bmi") : calc) +
        QStringLiteral(") or see [Other](video:x). Broken [link(drug:x and [Upper](calc:BMI).");
    ScreenshotSeries series;
    series.langs = {};
    // The narrow width forces the long text to wrap often, the wide one much less. Width and theme
    // are both part of the picture's name, so no case overwrites another.
    series.widths = {320, 900};
    series.applyTheme = [this](bool dark) {
        // Sets the stored theme setting as well as the application palette, so whatever reads
        // either of them agrees with the picture's mode.
        setDark(dark);
    };
    series.run([&text](const ScreenshotCase& shot) {
        QWidget host;
        host.setAutoFillBackground(true);
        QPalette palette = host.palette();
        palette.setColor(QPalette::Window, AppTheme::forMode(shot.dark).surface);
        host.setPalette(palette);
        auto* column = new QVBoxLayout(&host);
        // The layout gives the new widget to the host, which deletes it at the end of each
        // picture. It has no navigator, as nothing is tapped here.
        column->addWidget(new LinkedText(text));
        // The stretch takes up the spare height, so the text stays at the top of the 300 pixels
        // instead of being spread over them.
        column->addStretch(1);
        host.resize(shot.width, 300);
        host.show();
        QCoreApplication::processEvents();
        expectScreenshot(&host,
                         QStringLiteral("kit_linked_text_%1_%2").arg(shot.mode()).arg(shot.width),
                         shot.dark);
    });
}

} // namespace ui_kit_linked_text_test

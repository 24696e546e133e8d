/*
 * Drives the checklist screen through its real route with clicks and key presses, then checks what
 * a user would see: counts, wording, clipboard text, notices, focus and screenshots. A test picks
 * its language and catalog, opens a route, and finds widgets by object name below the shared view.
 * Item names are built from the finding's id, so the catalog's ids tie the test data to the
 * widgets. After input the event loop is processed before anything is read, because rows and text
 * can change in response. The later tests use a generated list of 300 findings, where rows are
 * built on demand around the focus or scroll position.
 */
#include "system/providers/header_image_provider.h"
#include "ui/kit/action_button.h"
#include "ui/kit/progress_line.h"
#include "ui/screens/assistant_checklist_screen.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/floating_notice.h"
#include "ui/widgets/header_image_panel.h"

#include "assistants_fixture.h"
#include "support/generated_catalog.h"
#include "support/screenshot.h"
#include "support/test_https_server.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImageWriter>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

namespace ui_assistant_checklist_screen_test {

using namespace assistants_fixture;

namespace {

// Lookups here start from the current view and are repeated on demand, so a test need not hold a
// widget pointer across a state change that may replace it.
class ChecklistScreenTest : public AssistantsFixture {
protected:
    // The id becomes the last part of the route, so an unknown id takes the same path as a known
    // one. Callers that use the returned screen check it for null first.
    AssistantChecklistScreen* openChecklist(const QString& id, int width = 1000, int height = 900) {
        open(QStringLiteral("/assistants/checklist/") + id, width, height);
        return screen<AssistantChecklistScreen>();
    }

    // The finding's id completes the object name: "murphy" looks for checklistItem_murphy. Where
    // findings share an id this gives a single widget, so the duplicate-id test collects its rows
    // itself.
    QWidget* card(const char* itemId) {
        return shown<QWidget>(m_view.get(), QStringLiteral("checklistItem_") + s(itemId));
    }
    // Clicks a state button inside one finding's card, since the button names repeat from card to
    // card. Processing events afterwards lets the next lookup see the new state.
    void tap(const char* itemId, const char* stateButton) {
        QWidget* item = card(itemId);
        // A failed ASSERT returns from this helper alone; the calling test records the failure and
        // carries on with its next line.
        ASSERT_NE(item, nullptr) << itemId;
        auto* button = shown<QAbstractButton>(item, s(stateButton));
        ASSERT_NE(button, nullptr) << stateButton;
        QTest::mouseClick(button, Qt::LeftButton);
        process();
    }
    QString chip(const char* name) {
        QWidget* chipWidget = shown<QWidget>(m_view.get(), s(name));
        return chipWidget ? shownText(chipWidget, QStringLiteral("summaryChipText"))
                          : QStringLiteral("<none>");
    }
    // Reads the state text shown in a finding's card: "Not Assessed" at first, the normal wording
    // after stateNormal. A missing card gives a null string, which differs from any wording the
    // tests expect.
    QString belowText(const char* itemId) {
        QWidget* item = card(itemId);
        return item ? shownText(item, QStringLiteral("checklistStateText")) : QString();
    }
    // The text field is there while the finding is marked pathological. Null is therefore a
    // meaningful result, and one test expects it after switching back to normal.
    QPlainTextEdit* field(const char* itemId) {
        return shown<QPlainTextEdit>(m_view.get(), s(itemId) + QStringLiteral("_patho"));
    }
};

} // namespace

TEST_F(ChecklistScreenTest, ShowsTheChecklistWithSectionsCountsAndReference) {
    setLang(QStringLiteral("en"));
    AssistantChecklistScreen* checklist = openChecklist(QStringLiteral("abdominal_exam"));
    ASSERT_NE(checklist, nullptr);
    EXPECT_EQ(chip("summaryNormal"), "0 Normal");
    EXPECT_EQ(chip("summaryPathological"), "0 Pathological");
    EXPECT_EQ(chip("summaryUnassessed"), "4 Not Assessed");
    EXPECT_EQ(shownText(m_view.get(), QStringLiteral("summaryProgressText")), "0 / 4");

    // Section labels are collected in the order the lookup returns them, so this checks their
    // sequence as well as their texts.
    QStringList sections;
    for (TextLabel* label :
         allShown<TextLabel>(m_view.get(), QStringLiteral("checklistSectionLabel"))) {
        sections.append(label->text());
    }
    EXPECT_EQ(sections, (QStringList{"General", "Palpation"}));
    EXPECT_EQ(shownText(card("guarding"), QStringLiteral("checklistItemTitle")),
              "Guarding and rebound");
    // One finding with hints and one without: guarding must show two hint widgets, murphy must
    // create none.
    EXPECT_EQ(allShown<QWidget>(card("guarding"), QStringLiteral("checklistHint")).size(), 2);
    EXPECT_TRUE(allShown<QWidget>(card("murphy"), QStringLiteral("checklistHint")).isEmpty());
    EXPECT_EQ(belowText("murphy"), "Not Assessed");
    EXPECT_EQ(shownText(m_view.get(), QStringLiteral("checklistReferenceText")),
              s("Bickley LS. Bates' Guide to Physical Examination, 13. baskı"));
    auto* copy = shown<ActionButton>(m_view.get(), QStringLiteral("checklistCopy"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->text(), "Copy Findings");

    // Two of four findings get a state, one of each kind. The counts become 1 normal, 1
    // pathological and 4 - 2 = 2 not assessed, and the bar stands at 2 / 4 = 0.5.
    tap("inspection", "stateNormal");
    tap("guarding", "statePathological");
    EXPECT_EQ(chip("summaryNormal"), "1 Normal");
    EXPECT_EQ(chip("summaryPathological"), "1 Pathological");
    EXPECT_EQ(chip("summaryUnassessed"), "2 Not Assessed");
    EXPECT_EQ(shownText(m_view.get(), QStringLiteral("summaryProgressText")), "2 / 4");
    auto* bar = shown<ProgressLine>(m_view.get(), QStringLiteral("summaryProgress"));
    ASSERT_NE(bar, nullptr);
    EXPECT_DOUBLE_EQ(bar->value(), 0.5);
    // A normal finding shows its ready wording as text, while a pathological one offers its ready
    // wording in an editable field.
    EXPECT_EQ(belowText("inspection"), "Abdomen symmetrical, not distended.");
    ASSERT_NE(field("guarding"), nullptr);
    EXPECT_EQ(field("guarding")->toPlainText(), "Guarding or rebound tenderness present.");
}

TEST_F(ChecklistScreenTest, TypingKeepsFocusAndTheTextSurvivesAStateRoundTrip) {
    setLang(QStringLiteral("en"));
    openChecklist(QStringLiteral("abdominal_exam"));
    tap("murphy", "statePathological");
    // This pointer is kept on purpose: comparing it with a fresh lookup after typing shows whether
    // the field was replaced.
    QPlainTextEdit* edit = field("murphy");
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    // Selecting the ready wording first makes the typed text replace it rather than join it.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Positive, inspiratory arrest"));
    process();
    // The same field, still focused: typing rebuilt nothing.
    EXPECT_EQ(field("murphy"), edit);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->toPlainText(), "Positive, inspiratory arrest");

    tap("murphy", "stateNormal");
    EXPECT_EQ(field("murphy"), nullptr);
    EXPECT_EQ(belowText("murphy"), "Murphy's sign negative.");
    // The way back goes through unassessed too, so the typed wording has to survive two states
    // that show no field.
    tap("murphy", "stateUnassessed");
    tap("murphy", "statePathological");
    // Looked up afresh, because the earlier field disappeared when the state changed.
    ASSERT_NE(field("murphy"), nullptr);
    EXPECT_EQ(field("murphy")->toPlainText(), "Positive, inspiratory arrest");

    // A language change re-translates and keeps the marks and the typed wording.
    setLang(QStringLiteral("de"));
    process();
    EXPECT_EQ(chip("summaryPathological"), "1 Pathologisch");
    ASSERT_NE(field("murphy"), nullptr);
    EXPECT_EQ(field("murphy")->toPlainText(), "Positive, inspiratory arrest");

    // Reset: everything unassessed, the wording forgotten.
    auto* reset = shown<QAbstractButton>(m_view.get(), QStringLiteral("checklistReset"));
    ASSERT_NE(reset, nullptr);
    QTest::mouseClick(reset, Qt::LeftButton);
    process();
    EXPECT_EQ(chip("summaryUnassessed"), "4 Nicht beurteilt");
    // Marking the finding again after the reset must bring the catalog's ready wording, not the
    // typed one. The expected wording is Turkish although the chips are German at this point.
    tap("murphy", "statePathological");
    EXPECT_EQ(field("murphy")->toPlainText(), s("Murphy bulgusu pozitif."));
}

TEST_F(ChecklistScreenTest, CopyPutsThePlainSummaryOnTheClipboardWithItsNotice) {
    setLang(QStringLiteral("en"));
    AssistantChecklistScreen* checklist = openChecklist(QStringLiteral("abdominal_exam"));
    ASSERT_NE(checklist, nullptr);
    tap("inspection", "stateNormal");
    tap("guarding", "statePathological");
    QPlainTextEdit* edit = field("guarding");
    edit->selectAll();
    // Angle brackets and an ampersand are typed so that the copied text would differ if it were
    // escaped or read as markup.
    QTest::keyClicks(edit, QStringLiteral("<b>RLQ</b> guarding & rebound"));
    QTest::mouseClick(shown<ActionButton>(m_view.get(), QStringLiteral("checklistCopy")),
                      Qt::LeftButton);
    process();
    // Findings keep their checklist order whatever their state. The edited wording stands in for
    // the ready one, and unassessed findings stay in the list with a bracketed mark.
    const QString expected =
        QStringLiteral("Abdominal examination Findings:\n\n"
                       "- Inspection: Abdomen symmetrical, not distended.\n"
                       "- Guarding and rebound: <b>RLQ</b> guarding & rebound\n"
                       "- Murphy's sign: [Not Assessed]\n"
                       "- Bowel sounds: [Not Assessed]\n");
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_EQ(mime->text(), expected);
    // With an HTML version on the clipboard, a paste target could choose it and interpret the
    // typed <b>.
    EXPECT_FALSE(mime->hasHtml());
    auto* notice = m_view->window()->findChild<FloatingNotice*>();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), "2 items not assessed.");

    // The two remaining findings get a state, so the second copy has nothing unassessed to report
    // and must show the other notice.
    tap("murphy", "stateNormal");
    tap("bowel", "stateNormal");
    checklist->copyFindings();
    process();
    QString noticeText;
    // The first notice may still exist beside the new one, so the text is taken from a visible
    // notice rather than from the first one found.
    for (FloatingNotice* n : m_view->window()->findChildren<FloatingNotice*>()) {
        if (n->isVisible()) {
            noticeText = n->text();
        }
    }
    EXPECT_EQ(noticeText, "Findings copied to clipboard!");
}

TEST_F(ChecklistScreenTest, UnknownIdOpensTheFirstAndNoChecklistsLeaveTheIndicator) {
    AssistantChecklistScreen* checklist = openChecklist(QStringLiteral("no_such_list"));
    ASSERT_NE(checklist, nullptr);
    ASSERT_NE(checklist->session(), nullptr);
    EXPECT_EQ(checklist->session()->checklist().id(), "abdominal_exam");

    // A catalog published later changes nothing on an open screen.
    notifier().publish(catalogOf({ecgReading()}, {}));
    // The provider has to settle on the new catalog before events are processed; otherwise the
    // check below could pass merely because the change had not arrived yet.
    settle(m_container.get(contentCatalogProvider));
    process();
    EXPECT_EQ(checklist->session()->checklist().id(), "abdominal_exam");
}

TEST_F(ChecklistScreenTest, ACatalogWithoutChecklistsShowsOnlyTheIndicator) {
    // The catalog is replaced before the screen opens, since an open screen keeps the checklist it
    // started with.
    useCatalog(catalogOf({}, {syncopeRisk()}));
    AssistantChecklistScreen* checklist = openChecklist(QStringLiteral("abdominal_exam"));
    ASSERT_NE(checklist, nullptr);
    // Without a checklist there is no session and no app bar, so both accessors return null and
    // code using them has to allow for that.
    EXPECT_EQ(checklist->session(), nullptr);
    EXPECT_EQ(checklist->appBar(), nullptr);
    EXPECT_NE(shown<CircularProgress>(checklist, QString()), nullptr);
}

TEST_F(ChecklistScreenTest, ItemsSharingAnIdShareTheirStateAndCountOnce) {
    setLang(QStringLiteral("en"));
    // Three rows but two distinct ids: pulse twice and bp once. Progress is counted by id, so the
    // total is 2 and not 3.
    useCatalog(
        catalogOf({AssistantChecklist(s("vitals"), s("examination"), AssistantChecklist::fixedIcon,
                                      0xFF00897Bu, s("Vital bulgular"), s("Giriş değerlendirmesi"),
                                      {finding("pulse", "Nabız", "Düzenli", "Düzensiz"),
                                       finding("pulse", "Nabız (tekrar)", "Düzenli", "Düzensiz"),
                                       finding("bp", "Tansiyon", "Normal", "Yüksek")},
                                      s("Kaynak"), std::nullopt, std::nullopt)},
                  {}));
    openChecklist(QStringLiteral("vitals"));
    const QList<QWidget*> pulses =
        allShown<QWidget>(m_view.get(), QStringLiteral("checklistItem_pulse"));
    ASSERT_EQ(pulses.size(), 2);
    // The click goes to the first pulse row and the wording is read from the second, which shows
    // that state belongs to the id. One id done out of two gives 1 normal, 1 not assessed and "1 /
    // 2".
    QTest::mouseClick(shown<QAbstractButton>(pulses[0], QStringLiteral("stateNormal")),
                      Qt::LeftButton);
    process();
    EXPECT_EQ(chip("summaryNormal"), "1 Normal");
    EXPECT_EQ(chip("summaryUnassessed"), "1 Not Assessed");
    EXPECT_EQ(shownText(m_view.get(), QStringLiteral("summaryProgressText")), "1 / 2");
    EXPECT_EQ(shownText(pulses[1], QStringLiteral("checklistStateText")), s("Düzenli"));
}

// Tab walks every finding's three buttons in order, each scrolled into view, through rows
// built only as the focus comes to them; Shift+Tab from below the findings lands on the last
// one's; Space marks the focused state and the focus stays on it. The findings stand among
// the page's children in their order, for a screen reader, however the page was scrolled.
TEST_F(ChecklistScreenTest, TabReachesEveryFindingInOrderThroughALongChecklist) {
    setLang(QStringLiteral("en"));
    useCatalog(std::make_shared<const ContentCatalog>(generated_catalog::largeChecklist(300)));
    AssistantChecklistScreen* checklist = openChecklist(QStringLiteral("check_large"), 1000, 700);
    ASSERT_NE(checklist, nullptr);
    // Focus and key handling depend on an active window, so the walk must not start before the
    // window has become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_view.get()));
    QWidget* port = checklist->pageScroll()->viewport();
    // Climbs from a widget to the card around it and reads the number after the 22 characters of
    // the prefix: checklistItem_finding_37 gives 37. Outside the findings, or for a null widget,
    // the result is -1.
    const auto findingOf = [](QWidget* widget) {
        for (QWidget* up = widget; up; up = up->parentWidget()) {
            if (up->objectName().startsWith(QLatin1String("checklistItem_finding_"))) {
                return up->objectName().mid(22).toInt();
            }
        }
        return -1;
    };
    // The key goes to whatever has the focus at that moment, so repeated presses follow the focus
    // from widget to widget.
    const auto press = [this](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        process();
    };
    // From the app bar's reset button into the findings.
    auto* reset = shown<QAbstractButton>(m_view.get(), QStringLiteral("checklistReset"));
    ASSERT_NE(reset, nullptr);
    reset->setFocus(Qt::TabFocusReason);
    // The number of presses is bounded, so a focus chain that misses the findings ends in a failed
    // check instead of an endless loop.
    for (int i = 0; i < 20 && findingOf(QApplication::focusWidget()) < 0; ++i) {
        press(Qt::Key_Tab);
    }
    const char* const order[] = {"stateUnassessed", "stateNormal", "statePathological"};
    constexpr int walked = 40;
    // Forty findings with three buttons make 120 Tab presses. The focus is checked before each
    // press, so the walk ends on finding 40, counted from 0.
    for (int finding = 0; finding < walked; ++finding) {
        for (int button = 0; button < 3; ++button) {
            QWidget* focused = QApplication::focusWidget();
            ASSERT_EQ(findingOf(focused), finding) << "button " << button;
            EXPECT_EQ(focused->objectName().toStdString(), order[button]) << finding;
            // The button's rectangle is mapped into viewport coordinates, and contains() asks for
            // the whole button to be in view, not just a part of it.
            const QRect box(focused->mapTo(port, QPoint(0, 0)), focused->size());
            EXPECT_TRUE(port->rect().contains(box)) << finding << " " << order[button];
            press(Qt::Key_Tab);
        }
    }
    EXPECT_EQ(findingOf(QApplication::focusWidget()), walked);
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(findingOf(QApplication::focusWidget()), walked - 1);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "statePathological");
    // The rows far behind went; those around the focus stay few.
    EXPECT_LT(checklist->findingRows()->builtRows().size(), 60);

    // Space on Normal marks it, and the focus stays there.
    press(Qt::Key_Tab, Qt::ShiftModifier);
    // Shift+Tab moved from the pathological button of finding 39 to its normal one. The pointer is
    // kept to show that marking does not replace the button that has the focus.
    QWidget* normal = QApplication::focusWidget();
    ASSERT_EQ(normal->objectName(), "stateNormal");
    press(Qt::Key_Space);
    EXPECT_EQ(QApplication::focusWidget(), normal);
    EXPECT_EQ(normal->accessibleDescription(), "selected");
    EXPECT_EQ(chip("summaryNormal"), "1 Normal");

    // Shift+Tab from the footer lands on the last finding's last button, scrolled into view.
    QWidget* footer = nullptr;
    // The footer is recognised by its class name, which needs no header for its type.
    for (QWidget* widget : allShown<QWidget>(m_view.get())) {
        if (widget->inherits("SiteFooter")) {
            footer = widget;
        }
    }
    ASSERT_NE(footer, nullptr);
    QWidget* first = nullptr;
    for (QWidget* widget : footer->findChildren<QWidget*>()) {
        // Takes the first visible footer child that accepts Tab, so that a few steps backwards are
        // enough to leave the footer.
        if (!first && widget->focusPolicy() & Qt::TabFocus && widget->isVisible()) {
            first = widget;
        }
    }
    ASSERT_NE(first, nullptr);
    first->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 6 && findingOf(QApplication::focusWidget()) < 0; ++i) {
        press(Qt::Key_Tab, Qt::ShiftModifier);
    }
    QWidget* last = QApplication::focusWidget();
    // Numbering starts at 0, so the last of 300 findings is 299. Its row must be built on arrival,
    // although the walk so far stopped near the top.
    EXPECT_EQ(findingOf(last), 299);
    EXPECT_EQ(last->objectName(), "statePathological");
    EXPECT_TRUE(port->rect().contains(QRect(last->mapTo(port, QPoint(0, 0)), last->size())));

    // Scrolled up from the end, the rows built last stand before those built first.
    QScrollBar* bar = checklist->pageScroll()->verticalScrollBar();
    // Going up a page at a time, with events processed in between, makes rows get built in the
    // reverse of their page order.
    for (int step = 0; step < 8; ++step) {
        bar->setValue(bar->value() - bar->pageStep());
        process();
    }
    QList<int> findings;
    // findChildren follows the order of the children, so the collected numbers show where the rows
    // stand among their siblings, not when they were built.
    for (QWidget* widget : m_view->findChildren<QWidget*>()) {
        if (widget->objectName().startsWith(QLatin1String("checklistItem_finding_"))) {
            findings.append(widget->objectName().mid(22).toInt());
        }
    }
    // An empty or one-element list counts as sorted, so enough rows must be present for the order
    // check to mean anything.
    ASSERT_GT(findings.size(), 8);
    EXPECT_TRUE(std::is_sorted(findings.begin(), findings.end()));
}

namespace {

// Draws a gradient in code, so no image file is needed. The channels stay within 0 to 255: red
// runs from 20 to 20 + 959 / 8 = 139, green from 110 to 110 + 359 / 6 = 169, and blue is fixed.
QByteArray headerPng() {
    QImage image(960, 360, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, qRgb(20 + x / 8, 110 + y / 6, 150));
        }
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return buffer.data();
}

} // namespace

TEST_F(ChecklistScreenTest, ScreenshotChecklistLanguagesThemesAndWidths) {
    TestHttpsServer server;
    TestHttpResponse png;
    png.headers = {{"Content-Type", "image/png"}};
    png.body = headerPng();
    server.route("GET", QStringLiteral("/abdomen.png"), png);
    // The loader is replaced before the first screen opens, so the header image is requested
    // through the test client that talks to the local server.
    m_container.overrideProvider(headerImageLoaderProvider, [](StateContainer&) {
        return std::make_unique<HeaderImageLoaderHolder>(
            HeaderImageLoader::create(makeTestHttpClient()));
    });
    // The image address comes from the running server and is put into the catalog, so the screen
    // loads it as it would any header image.
    useCatalog(sampleCatalog(server.url(QStringLiteral("/abdomen.png")).toString()));
    struct Shot {
        const char* lang;
        bool dark;
        int width;
    };
    const Shot shots[] = {
        {"tr", false, 1000}, {"en", true, 1000}, {"de", false, 380}, {"en", false, 380}};
    for (const Shot& shot : shots) {
        // Language and theme are set before the screen opens, so it is built with them from the
        // start.
        setLang(s(shot.lang));
        setDark(shot.dark);
        openChecklist(QStringLiteral("abdominal_exam"), shot.width, 1100);
        auto* image = shown<HeaderImagePanel>(m_view.get(), QStringLiteral("checklistHeaderImage"));
        ASSERT_NE(image, nullptr);
        // Bounded by more than the loader's own 15 s limit: the screen being built holds the
        // event loop that also runs the test server.
        ASSERT_TRUE(waitUntil([image] { return image->hasImage(); }, 30000));
        tap("inspection", "stateNormal");
        tap("guarding", "statePathological");
        process();
        // The name carries language, theme and width, giving for example checklist_tr_light_1000,
        // so the four pictures do not overwrite one another.
        expectScreenshot(
            m_view.get(),
            QStringLiteral("checklist_%1_%2_%3")
                .arg(s(shot.lang), shot.dark ? QStringLiteral("dark") : QStringLiteral("light"))
                .arg(shot.width),
            shot.dark);
    }
    // The view is released while the local server still exists, as the server goes out of scope at
    // the end of the test. The router follows the view.
    m_view.reset();
    m_router.reset();
}

// A long checklist scrolled to its middle, with a finding marked normal and one pathological
// there.
TEST_F(ChecklistScreenTest, ScreenshotALongChecklistScrolledToItsMiddle) {
    useCatalog(std::make_shared<const ContentCatalog>(generated_catalog::largeChecklist(300)));
    ScreenshotSeries series;
    series.applyTheme = [this](bool dark) {
        setDark(dark);
    };
    series.applyLang = [this](const QString& lang) {
        setLang(lang);
    };
    // An ASSERT in this callback leaves the callback alone, so the lines after the run are still
    // reached.
    series.run([&](const ScreenshotCase& shot) {
        AssistantChecklistScreen* checklist =
            openChecklist(QStringLiteral("check_large"), shot.width, 900);
        ASSERT_NE(checklist, nullptr);
        QScrollBar* bar = checklist->pageScroll()->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        // Rows are built as they come into view, so events must run after the jump before the
        // findings in the middle can be looked up.
        process();
        // The first two findings whose buttons show.
        QStringList marked;
        for (QWidget* item : allShown<QWidget>(m_view.get())) {
            // A card counts if its visible region is as tall as the card itself, which leaves out
            // those cut off at the top or bottom edge.
            if (item->objectName().startsWith(QLatin1String("checklistItem_")) &&
                item->visibleRegion().boundingRect().height() == item->height() &&
                marked.size() < 2) {
                // Drops the 14 characters of checklistItem_, leaving the id that tap() expects:
                // checklistItem_finding_150 becomes finding_150.
                marked.append(item->objectName().mid(14));
            }
        }
        ASSERT_EQ(marked.size(), 2);
        // The temporary byte array lives until the end of the full statement, so the pointer stays
        // valid throughout the call. Storing that pointer in a variable first would leave it
        // dangling.
        tap(marked[0].toUtf8().constData(), "stateNormal");
        tap(marked[1].toUtf8().constData(), "statePathological");
        process();
        expectScreenshot(m_view.get(), QStringLiteral("checklist_long_") + shot.tag(), shot.dark);
    });
    m_view.reset();
    m_router.reset();
}

} // namespace ui_assistant_checklist_screen_test

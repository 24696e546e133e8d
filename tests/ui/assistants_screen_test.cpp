/*
 * Drives the assistants list through its route and checks what a user would see: section headers,
 * cards, badges, category chips, search and the empty text. The fixture class turns the screen's
 * row model and shown widgets into plain string lists and counts, so the tests compare lists, not
 * widgets. Chip clicks, typing and new catalogs are followed by event processing before anything
 * is read, because the rows change only after those events. The last tests cover the width limit
 * of the bottom navigation and the reference pictures.
 */
#include "ui/kit/card_list_view.h"
#include "ui/kit/card_rows_model.h"
#include "ui/screens/assistants_screen.h"
#include "ui/widgets/cor_bottom_nav.h"
#include "ui/widgets/cor_choice_chip.h"

#include "assistants_fixture.h"
#include "support/screenshot.h"
#include "support/settle.h"
#include "support/window_input.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

namespace ui_assistants_screen_test {

using namespace assistants_fixture;

namespace {

// Widgets are looked up again on each call, not kept, so a helper still works after the screen was
// opened anew.
class AssistantsScreenTest : public AssistantsFixture {
protected:
    AssistantsScreen* openList(int width = 1000, int height = 900) {
        open(QStringLiteral("/assistants"), width, height);
        return screen<AssistantsScreen>();
    }
    // The rows the list shows (none while it is hidden behind the empty text).
    QList<CardRow> shownRows() {
        // A missing screen and a hidden list both give no rows. isVisibleTo asks about visibility
        // relative to the view, so rows left in the model behind the empty text do not count.
        AssistantsScreen* list = screen<AssistantsScreen>();
        return list && list->cardList()->isVisibleTo(m_view.get()) ? list->rows().rows()
                                                                   : QList<CardRow>();
    }
    QStringList cardTitles() {
        QStringList titles;
        for (const CardRow& row : shownRows()) {
            if (row.kind == card_list::Kind::card) {
                titles.append(row.title);
            }
        }
        return titles;
    }
    QStringList sectionHeaders() {
        QStringList headers;
        for (const CardRow& row : shownRows()) {
            if (row.kind == card_list::Kind::header) {
                headers.append(row.title);
            }
        }
        return headers;
    }
    // Counts cards with a badge text; a header does not count, even if its row carried one.
    int badges() {
        int count = 0;
        for (const CardRow& row : shownRows()) {
            count += row.kind == card_list::Kind::card && !row.badge.isEmpty() ? 1 : 0;
        }
        return count;
    }
    QStringList chipLabels() {
        QStringList labels;
        for (CorChoiceChip* chip : allShown<CorChoiceChip>(m_view.get(), QString())) {
            labels.append(chip->label());
        }
        return labels;
    }
    void chooseChip(const char* category) {
        // The chip is found by its category key, not its label: "ekg" finds the chip labelled
        // "ECG" in English.
        auto* chip =
            shown<CorChoiceChip>(m_view.get(), QStringLiteral("assistantsChip_") + s(category));
        // A failed ASSERT leaves this helper only, not the calling test, which then goes on with
        // the old selection.
        ASSERT_NE(chip, nullptr) << category;
        QTest::mouseClick(chip, Qt::LeftButton);
        process();
    }
    QLineEdit* search() {
        return shown<QLineEdit>(m_view.get(), QStringLiteral("assistantsSearch"));
    }
};

} // namespace

TEST_F(AssistantsScreenTest, SectionsChipsFlatListAndEmptyText) {
    setLang(QStringLiteral("en"));
    ASSERT_NE(openList(), nullptr);
    EXPECT_EQ(shownText(m_view.get(), QStringLiteral("assistantsTitle")), "Assistants");
    EXPECT_EQ(chipLabels(), (QStringList{"All", "Examination", "ECG", "Lab Values"}));
    EXPECT_EQ(sectionHeaders(),
              (QStringList{"Clinical Checklists", "Diagnostic Algorithms (Q&A)"}));
    // Cards follow section order, and the fourth keeps its Turkish title although the language is
    // English.
    EXPECT_EQ(cardTitles(), (QStringList{"Abdominal examination", "ECG reading", "Syncope risk",
                                         s("Anemi yaklaşımı")}));
    EXPECT_EQ(badges(), 0);

    // One category makes the list flat: two of the four cards stay, the headers go, and both cards
    // carry a badge instead.
    chooseChip("ekg");
    EXPECT_TRUE(sectionHeaders().isEmpty());
    EXPECT_EQ(cardTitles(), (QStringList{"ECG reading", "Syncope risk"}));
    EXPECT_EQ(badges(), 2);
    chooseChip("ekg"); // the selected chip stays selected
    EXPECT_EQ(screen<AssistantsScreen>()->selectedCategory(), "ekg");
    chooseChip("all");
    EXPECT_EQ(sectionHeaders().size(), 2);

    // A query of blanks: flat with badges, nothing filtered.
    QTest::keyClicks(search(), QStringLiteral("  "));
    process();
    EXPECT_TRUE(sectionHeaders().isEmpty());
    EXPECT_EQ(cardTitles().size(), 4);
    EXPECT_EQ(badges(), 4);
    // Capitals match the English title and subtitle; the Turkish text of a translated item not.
    search()->setText(QStringLiteral("EMERGENCY"));
    process();
    EXPECT_EQ(cardTitles(), QStringList{"Syncope risk"});
    EXPECT_TRUE(search()->isVisible());
    // The word is Turkish and the language English, so no card matches and the empty text takes
    // the list's place.
    search()->setText(QStringLiteral("muayene"));
    process();
    EXPECT_EQ(shownText(m_view.get(), QStringLiteral("assistantsEmpty")),
              "No content found in this category.");
    EXPECT_TRUE(cardTitles().isEmpty());
}

TEST_F(AssistantsScreenTest, TypingKeepsTheFieldAndACardOpensItsScreen) {
    openList();
    QLineEdit* field = search();
    ASSERT_NE(field, nullptr);
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("senkop"));
    process();
    // Compares the widget itself: a field rebuilt while typing would lose the focus and the cursor
    // position.
    EXPECT_EQ(search(), field);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(cardTitles(), QStringList{s("Senkopta risk")});
    // The card is clicked through the window, as a user does.
    CardListView* cards = screen<AssistantsScreen>()->cardList();
    // A search gives a flat list without headers, so the single match is row 0, the row clicked
    // next.
    ASSERT_EQ(cards->model()->rowCount(), 1);
    clickThroughWindow(cards->viewport(), cards->rowRect(0).center());
    process();
    EXPECT_EQ(m_router->currentLocation(), "/assistants/wizard/syncope_risk");
    // Back returns to the list.
    EXPECT_TRUE(m_router->canPop());
}

TEST_F(AssistantsScreenTest, ANewCatalogKeepsCategoryAndQuery) {
    openList();
    chooseChip("labs");
    EXPECT_EQ(cardTitles(), QStringList{s("Anemi yaklaşımı")});
    // The new catalog holds one examination and nothing under "labs". The chip for "labs" goes,
    // yet the selection stays, so the empty text shows.
    notifier().publish(catalogOf({abdominalExam()}, {}));
    settle(m_container.get(contentCatalogProvider));
    process();
    EXPECT_EQ(screen<AssistantsScreen>()->selectedCategory(), "labs");
    EXPECT_EQ(chipLabels(), (QStringList{s("Tümü"), "Muayene"}));
    EXPECT_EQ(shownText(m_view.get(), QStringLiteral("assistantsEmpty")),
              s("Bu kategoride içerik bulunamadı."));
}

TEST_F(AssistantsScreenTest, BottomNavigationBelow800Pixels) {
    struct Case {
        int width;
        bool nav;
    };
    // 799 and 800 sit on both sides of the limit, which itself counts as wide.
    for (const Case c : {Case{799, true}, Case{800, false}, Case{500, true}}) {
        openList(c.width);
        EXPECT_EQ(shown<CorBottomNav>(m_view.get(), QString()) != nullptr, c.nav) << c.width;
    }
}

TEST_F(AssistantsScreenTest, ScreenshotAssistantsList) {
    struct Shot {
        const char* lang;
        bool dark;
        int width;
        const char* query;
    };
    const Shot shots[] = {{"tr", false, 1000, ""},
                          {"en", true, 1000, "risk"},
                          {"de", false, 390, ""},
                          {"en", false, 1400, ""}};
    for (const Shot& shot : shots) {
        setLang(s(shot.lang));
        setDark(shot.dark);
        openList(shot.width, 900);
        // Tests the first character: an empty query ends at once and leaves the field untouched.
        if (*shot.query) {
            search()->setText(s(shot.query));
            process();
        }
        // The list lays its rows out after the events that changed them, then the page.
        ASSERT_TRUE(waitForPostedEvents(6));
        // The name holds language, theme and width, such as assistants_en_dark_1000. The query is
        // not part of it, so two shots differing only there would share a name.
        expectScreenshot(
            m_view.get(),
            QStringLiteral("assistants_%1_%2_%3")
                .arg(s(shot.lang), shot.dark ? QStringLiteral("dark") : QStringLiteral("light"))
                .arg(shot.width),
            shot.dark);
    }
}

} // namespace ui_assistants_screen_test

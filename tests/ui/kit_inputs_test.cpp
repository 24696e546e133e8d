#include "system/providers/content_catalog_provider.h"
#include "ui/corvell_app.h"
#include "ui/kit/number_input_guard.h"
#include "ui/kit/select_box.h"
#include "ui/theme/app_theme.h"

#include "kit_fixture.h"
#include "support/screenshot.h"
#include "support/wait.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace ui_kit_inputs_test {

namespace {

class KitInputsTest : public ::testing::Test {
protected:
    void SetUp() override { AppTheme::applyToApplication(false); }
    void TearDown() override { AppTheme::applyToApplication(false); }

    // Opens the box and gives the open list's height and the height its entries take.
    static std::pair<int, int> openHeights(SelectBox* box) {
        box->showPopup();
        QCoreApplication::processEvents();
        QAbstractItemView* list = box->view();
        int entries = 0;
        for (int row = 0; row < box->count(); ++row) {
            entries += list->sizeHintForRow(row);
        }
        const int open = list->window()->height();
        box->hidePopup();
        return {open, entries};
    }
};

// Entries as tall as a narrow list would make them: tall until the list has its width.
class WidthDependentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        const int width = option.widget ? option.widget->width() : 0;
        return {width, width < 200 ? 120 : 30};
    }
};

} // namespace

TEST_F(KitInputsTest, TheClosedBoxShowsThePromptUntilAnEntryIsChosen) {
    SelectBox box;
    box.addItems({QStringLiteral("Male"), QStringLiteral("Female")});
    box.setCurrentIndex(-1);
    box.setPlaceholderText(SelectBox::defaultPrompt(QStringLiteral("de")));
    EXPECT_TRUE(box.showsPrompt());
    EXPECT_EQ(box.shownText(), QStringLiteral("Bitte wählen…"));
    box.setCurrentIndex(1);
    EXPECT_FALSE(box.showsPrompt());
    EXPECT_EQ(box.shownText(), QStringLiteral("Female"));
    EXPECT_EQ(SelectBox::defaultPrompt(QStringLiteral("tr")), QStringLiteral("Seçiniz…"));
    EXPECT_EQ(SelectBox::defaultPrompt(QStringLiteral("en")), QStringLiteral("Select…"));
}

TEST_F(KitInputsTest, TheOpenListIsAsTallAsItsEntriesUpToItsLimit) {
    struct Case {
        int entries;
        bool widthDependent;
    };
    for (const Case& c : {Case{2, false}, Case{3, true}, Case{40, false}}) {
        SCOPED_TRACE(c.entries);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* box = new SelectBox(&window);
        if (c.widthDependent) {
            auto* view = new QListView(box);
            view->setUniformItemSizes(false);
            box->setView(view);
            view->setItemDelegate(new WidthDependentDelegate(view));
        }
        for (int i = 0; i < c.entries; ++i) {
            box->addItem(QStringLiteral("Entry %1").arg(i));
        }
        layout->addWidget(box);
        layout->addStretch();
        window.resize(360, 900);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const auto [open, entries] = openHeights(box);
        if (entries + 8 <= box->maxPopupHeight()) {
            EXPECT_GE(open, entries);
            EXPECT_LE(open, entries + 8); // the list's frame
        } else {
            EXPECT_LE(open, box->maxPopupHeight());
        }
    }
}

TEST_F(KitInputsTest, Screenshots) {
    ScreenshotSeries themes;
    themes.langs = {};
    themes.widths = {};
    themes.applyTheme = [](bool dark) {
        AppTheme::applyToApplication(dark);
    };
    themes.run([](const ScreenshotCase& shot) {
        QWidget window;
        window.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&window);
        auto* empty = new SelectBox(&window);
        empty->addItems({QStringLiteral("One"), QStringLiteral("Two")});
        empty->setCurrentIndex(-1);
        empty->setPlaceholderText(SelectBox::defaultPrompt(QStringLiteral("en")));
        auto* chosen = new SelectBox(&window);
        chosen->addItems({QStringLiteral("mg/dL"), QStringLiteral("mmol/L")});
        layout->addWidget(empty);
        layout->addWidget(chosen);
        window.resize(320, 140);
        window.show();
        QCoreApplication::processEvents();
        expectScreenshot(&window, QStringLiteral("kit_select_box_") + shot.mode(), shot.dark);
    });
}

namespace {

class AppWindowTest : public KitFixture {};

} // namespace

TEST_F(AppWindowTest, TheWindowCarriesTheLogoAsItsIcon) {
    settle(m_container.get(contentCatalogProvider));
    CorvellApp app(m_container);
    const QIcon icon = app.windowIcon();
    ASSERT_FALSE(icon.isNull());
    for (const int side : {16, 32, 64, 256}) {
        const QImage image = icon.pixmap(side, side).toImage();
        ASSERT_EQ(image.size(), QSize(side, side));
        // The logo's blue square; its rounded corners stay clear.
        EXPECT_EQ(image.pixelColor(side / 2, side / 4).rgb(), QColor(0xFF2B6CB0).rgb()) << side;
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << side;
    }
}

TEST_F(KitInputsTest, UntickedCheckBoxesShowTheirBoxInBothThemes) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        AppTheme::applyToApplication(dark);
        const AppTheme& theme = AppTheme::forMode(dark);
        for (const bool ticked : {false, true}) {
            QWidget card;
            card.setAutoFillBackground(true);
            QPalette palette = card.palette();
            palette.setColor(QPalette::Window, theme.surface);
            card.setPalette(palette);
            auto* box = new QCheckBox(&card);
            box->setChecked(ticked);
            box->move(10, 10);
            card.resize(60, 40);
            card.show();
            QCoreApplication::processEvents();
            const QImage image = card.grab().toImage();
            // The strongest contrast of the drawn box against the card: at least the 3:1 that
            // a control's outline needs.
            double strongest = 1;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    strongest = std::max(
                        strongest, AppTheme::contrastRatio(image.pixelColor(x, y), theme.surface));
                }
            }
            EXPECT_GE(strongest, 3.0) << (ticked ? "ticked" : "unticked");
        }
    }
}

namespace {

// A number field as the user meets it: a line edit with its guard, in a shown window.
struct GuardedField {
    explicit GuardedField(number_input::Characters kind = number_input::Characters::decimal,
                          int maxLength = 12) {
        edit = new QLineEdit(&window);
        guard = new NumberInputGuard(edit, kind, maxLength);
        QObject::connect(edit, &QLineEdit::textEdited, edit,
                         [this](const QString& text) { edited.append(text); });
        window.show();
        edit->setFocus();
    }
    void paste(const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    }
    // Whether the mark shows once the change has been handled.
    bool markedAfterwards() {
        QCoreApplication::processEvents();
        return guard->isMarked();
    }

    QWidget window;
    QLineEdit* edit = nullptr;
    NumberInputGuard* guard = nullptr;
    QStringList edited;
};

} // namespace

// A paste that the field cannot take whole leaves its text as it was and marks it; it is never
// stripped into another number.
TEST_F(KitInputsTest, NumberFieldsRefuseAPasteTheyCannotTakeWhole) {
    struct Row {
        const char* before;
        const char* pasted;
        const char* shown;
        bool marked;
        bool tooLong = false; // marked as too long, not as unreadable
    };
    const Row rows[] = {
        {"", "-175", "", true},
        {"", "abc1e30", "", true},
        {"80", "1e5", "80", true},
        {"", "1234567890123", "", true, true}, // longer than the field takes: not cut short
        {"", "12345678901x3", "", true},       // too long, and it does not read either
        {"", "12,5", "12,5", false},
        {"7", "0.5", "70.5", false},
        {"", " 72.5\n", "72.5", false}, // a copied cell's blanks change no digit
    };
    for (const Row& row : rows) {
        GuardedField field;
        field.edit->setText(QString::fromUtf8(row.before));
        field.edit->end(false);
        field.paste(QString::fromUtf8(row.pasted));
        EXPECT_EQ(field.edit->text(), QString::fromUtf8(row.shown)) << row.pasted;
        EXPECT_EQ(field.markedAfterwards(), row.marked) << row.pasted;
        EXPECT_EQ(field.edited.isEmpty(), row.marked) << row.pasted;
        if (row.marked) {
            EXPECT_EQ(field.guard->markedTooLong(), row.tooLong) << row.pasted;
            EXPECT_EQ(field.guard->markText(QStringLiteral("en")),
                      row.tooLong ? QStringLiteral("The number is too long")
                                  : QStringLiteral("Not a readable number"))
                << row.pasted;
        }
    }
    // Pasted over the selected text, a sign still refuses the paste: the text stays.
    GuardedField field;
    field.edit->setText(QStringLiteral("175"));
    field.edit->selectAll();
    field.paste(QStringLiteral("-175"));
    EXPECT_EQ(field.edit->text(), QStringLiteral("175"));
    EXPECT_TRUE(field.markedAfterwards());
}

TEST_F(KitInputsTest, NumberFieldsRefuseADropOrInsertionTheyCannotTakeWhole) {
    GuardedField field;
    field.edit->insert(QStringLiteral("5 mg"));
    EXPECT_EQ(field.edit->text(), QString());
    EXPECT_TRUE(field.markedAfterwards());
    GuardedField whole(number_input::Characters::wholeNumber);
    whole.edit->insert(QStringLiteral("2.5"));
    EXPECT_EQ(whole.edit->text(), QString());
    EXPECT_TRUE(whole.markedAfterwards());
    whole.edit->insert(QStringLiteral("25"));
    EXPECT_EQ(whole.edit->text(), QStringLiteral("25"));
}

// A key the field does not take does nothing, as before: no mark.
TEST_F(KitInputsTest, NumberFieldsIgnoreADisallowedKeyWithoutAMark) {
    GuardedField field;
    QTest::keyClicks(field.edit, QStringLiteral("-1a2e,5 "));
    EXPECT_EQ(field.edit->text(), QStringLiteral("12,5"));
    EXPECT_FALSE(field.markedAfterwards());
}

// A key refused at the field's length cap shows the mark a refused paste shows: the user sees
// why the digit did not come. A key the field does not take stays quiet there too.
TEST_F(KitInputsTest, NumberFieldsMarkAKeyRefusedAtTheirLengthCap) {
    GuardedField field;
    QTest::keyClicks(field.edit, QStringLiteral("12,512345678"));
    EXPECT_EQ(field.edit->text(), QStringLiteral("12,512345678"));
    EXPECT_FALSE(field.markedAfterwards());
    QTest::keyClick(field.edit, Qt::Key_Minus);
    EXPECT_FALSE(field.markedAfterwards());
    QTest::keyClick(field.edit, Qt::Key_9);
    EXPECT_EQ(field.edit->text(), QStringLiteral("12,512345678"));
    EXPECT_TRUE(field.markedAfterwards());
    // The mark says why: the number is too long, not that it does not read.
    EXPECT_TRUE(field.guard->markedTooLong());
    EXPECT_EQ(field.guard->markText(QStringLiteral("tr")), QStringLiteral("Sayı çok uzun"));
    EXPECT_EQ(field.guard->markText(QStringLiteral("en")),
              QStringLiteral("The number is too long"));
    EXPECT_EQ(field.guard->markText(QStringLiteral("de")), QStringLiteral("Die Zahl ist zu lang"));
    EXPECT_EQ(field.edited.size(), 12); // the refused keys changed nothing
    // At the cap a key typed over a selection replaces it: the length stays, the key is taken.
    field.edit->setSelection(0, 1);
    QTest::keyClick(field.edit, Qt::Key_9);
    EXPECT_EQ(field.edit->text(), QStringLiteral("92,512345678"));
    // A key typed as an input method's commit is one key too.
    field.edit->end(false);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("7"));
    QCoreApplication::sendEvent(field.edit, &commit);
    EXPECT_EQ(field.edit->text(), QStringLiteral("92,512345678"));
    EXPECT_TRUE(field.markedAfterwards());
}

// Text set from code is the owner's: shown as given, never marked.
TEST_F(KitInputsTest, NumberFieldsShowTextSetFromCodeUnmarked) {
    GuardedField field;
    field.edit->setText(QStringLiteral("-2"));
    EXPECT_EQ(field.edit->text(), QStringLiteral("-2"));
    EXPECT_FALSE(field.markedAfterwards());
    // Typing on from there still refuses what the field does not take.
    field.edit->end(false);
    field.paste(QStringLiteral("x1"));
    EXPECT_EQ(field.edit->text(), QStringLiteral("-2"));
    EXPECT_TRUE(field.markedAfterwards());
    EXPECT_FALSE(field.guard->markedTooLong());
    field.paste(QStringLiteral("5"));
    EXPECT_EQ(field.edit->text(), QStringLiteral("-25"));
}

// The mark stands for a moment and then goes by itself.
TEST_F(KitInputsTest, TheRefusalMarkGoesAfterAMoment) {
    GuardedField field;
    QSignalSpy changes(field.guard, &NumberInputGuard::markChanged);
    field.paste(QStringLiteral("-5"));
    EXPECT_TRUE(field.markedAfterwards());
    EXPECT_TRUE(
        waitUntil([&] { return !field.guard->isMarked(); }, NumberInputGuard::markMs + 10000));
    EXPECT_EQ(changes.size(), 2);
    EXPECT_EQ(NumberInputGuard::unreadableText(QStringLiteral("en")),
              QStringLiteral("Not a readable number"));
    EXPECT_EQ(NumberInputGuard::unreadableText(QStringLiteral("de")),
              QStringLiteral("Keine lesbare Zahl"));
    EXPECT_EQ(NumberInputGuard::unreadableText(QStringLiteral("tr")),
              QStringLiteral("Okunabilir bir sayı değil"));
}

} // namespace ui_kit_inputs_test

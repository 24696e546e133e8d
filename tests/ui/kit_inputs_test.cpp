#include "system/providers/content_catalog_provider.h"
#include "ui/corvell_app.h"
#include "ui/kit/select_box.h"
#include "ui/theme/app_theme.h"

#include "kit_fixture.h"
#include "support/screenshot.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QListView>
#include <QStyledItemDelegate>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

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
    for (const bool dark : {false, true}) {
        AppTheme::applyToApplication(dark);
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
        expectScreenshot(&window, QStringLiteral("kit_select_box_%1").arg(dark ? "dark" : "light"),
                         dark);
    }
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

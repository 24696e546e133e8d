#include "core/data/all_calculators.h"
#include "core/data/l10n/i18n.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/combined_selection_dialog.h"
#include "ui/widgets/cor_choice_chip.h"

#include "kit_fixture.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

const QString en = QStringLiteral("en");

class CombinedSelectionDialogTest : public KitFixture {
protected:
    void SetUp() override {
        KitFixture::SetUp();
        m_palette = QApplication::palette();
    }
    void TearDown() override {
        KitFixture::TearDown();
        QApplication::setPalette(m_palette);
    }

    // The ids whose rows are shown now.
    static QStringList shownIds(const CombinedSelectionDialog& dialog) {
        QStringList ids;
        for (const CalculatorPtr& calculator : allCalculators()) {
            const QCheckBox* box = dialog.checkBox(calculator->id);
            if (box && box->parentWidget()->isVisibleTo(&dialog)) {
                ids.append(calculator->id);
            }
        }
        return ids;
    }

    QPalette m_palette;
};

} // namespace

TEST_F(CombinedSelectionDialogTest, TicksSurviveTheFilterAndKeepTheirOrder) {
    CombinedSelectionDialog dialog(en, {});
    dialog.show();
    EXPECT_EQ(dialog.countLabel()->text(), QStringLiteral("0 calculators"));
    EXPECT_FALSE(dialog.startButton()->isEnabled());
    EXPECT_EQ(dialog.startButton()->text(), QStringLiteral("Start Assessment"));

    dialog.chip(QStringLiteral("general"))->click();
    EXPECT_EQ(dialog.categoryFilter(), QStringLiteral("general"));
    EXPECT_TRUE(dialog.chip(QStringLiteral("general"))->isSelected());
    EXPECT_FALSE(dialog.chip(QStringLiteral("all"))->isSelected());
    dialog.checkBox(QStringLiteral("bmi"))->click();
    dialog.checkBox(QStringLiteral("bsa"))->click();

    dialog.chip(QStringLiteral("cardiology"))->click();
    EXPECT_FALSE(dialog.checkBox(QStringLiteral("bmi"))->isVisibleTo(&dialog));
    // A tap on the row, not only on its box, ticks.
    QWidget* heartRow = dialog.checkBox(QStringLiteral("heart"))->parentWidget();
    QTest::mouseClick(heartRow, Qt::LeftButton, {}, QPoint(60, heartRow->height() / 2));
    EXPECT_TRUE(dialog.checkBox(QStringLiteral("heart"))->isChecked());
    EXPECT_EQ(dialog.countLabel()->text(), QStringLiteral("3 calculators"));
    EXPECT_TRUE(dialog.startButton()->isEnabled());

    dialog.chip(QStringLiteral("general"))->click();
    EXPECT_TRUE(dialog.checkBox(QStringLiteral("bmi"))->isChecked());
    dialog.checkBox(QStringLiteral("bmi"))->click(); // untick, then tick again: now last
    dialog.checkBox(QStringLiteral("bmi"))->click();
    EXPECT_EQ(dialog.selectedIds(), (QStringList{"bsa", "heart", "bmi"}));

    dialog.startButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.selectedIds(), (QStringList{"bsa", "heart", "bmi"}));
}

TEST_F(CombinedSelectionDialogTest, InitialTicksKeepOnlyCombinableCalculatorsInArgumentOrder) {
    CombinedSelectionDialog dialog(en,
                                   {"ped_dose", "heart", "nope", "bmi", "heart", "unit_converter"});
    EXPECT_EQ(dialog.selectedIds(), (QStringList{"heart", "bmi"}));
    EXPECT_EQ(dialog.countLabel()->text(), QStringLiteral("2 calculators"));
    EXPECT_TRUE(dialog.startButton()->isEnabled());
    EXPECT_TRUE(dialog.checkBox(QStringLiteral("heart"))->isChecked());
    EXPECT_FALSE(dialog.checkBox(QStringLiteral("ped_dose")));
    EXPECT_FALSE(dialog.checkBox(QStringLiteral("unit_converter")));
}

TEST_F(CombinedSelectionDialogTest, TheCloseButtonReturnsNothing) {
    CombinedSelectionDialog dialog(en, {"bmi"});
    dialog.show();
    dialog.findChild<QToolButton*>(QStringLiteral("selectionClose"))->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(CombinedSelectionDialogTest, CategoriesWithoutAChipAreOfferedUnderAllOnly) {
    CombinedSelectionDialog dialog(en, {});
    dialog.show();
    const QStringList chips = CombinedSelectionDialog::chipCategoryIds();
    EXPECT_EQ(chips, (QStringList{"all", "general", "cardiology", "pulmonary", "neurology",
                                  "nephrology", "fluid", "liver", "icu", "endocrine", "psychiatry",
                                  "obstetrics", "pharmacology"}));
    QStringList combinable;
    QSet<QString> chiplessCategoryIds;
    for (const CalculatorPtr& calculator : allCalculators()) {
        if (calculator->combinable) {
            combinable.append(calculator->id);
            if (!chips.contains(calculator->category)) {
                chiplessCategoryIds.insert(calculator->category);
            }
        }
    }
    EXPECT_TRUE(chiplessCategoryIds.contains(QStringLiteral("algorithms")));
    EXPECT_TRUE(chiplessCategoryIds.contains(QStringLiteral("emergency")));
    EXPECT_TRUE(chiplessCategoryIds.contains(QStringLiteral("reference")));
    EXPECT_EQ(shownIds(dialog), combinable);

    QSet<QString> seenUnderAChip;
    for (const QString& chip : chips.mid(1)) {
        dialog.chip(chip)->click();
        const QStringList shown = shownIds(dialog);
        EXPECT_FALSE(shown.isEmpty()) << chip.toStdString();
        for (const QString& id : shown) {
            EXPECT_EQ(all_calculators::findDefinedCalculatorById(id)->category, chip);
            seenUnderAChip.insert(id);
        }
    }
    for (const QString& id : combinable) {
        const QString category = all_calculators::findDefinedCalculatorById(id)->category;
        EXPECT_EQ(seenUnderAChip.contains(id), chips.contains(category)) << id.toStdString();
    }
    EXPECT_EQ(dialog.chip(QStringLiteral("all"))->label(), QStringLiteral("All"));
    EXPECT_EQ(dialog.chip(QStringLiteral("icu"))->label(),
              i18n::t(QStringLiteral("categories.icu"), en));
}

TEST_F(CombinedSelectionDialogTest, TakesThreeQuartersOfTheWindowHeight) {
    QWidget window;
    window.resize(1200, 800);
    CombinedSelectionDialog wide(en, {}, &window);
    EXPECT_EQ(wide.size(), QSize(540, 600));
    window.resize(400, 700);
    CombinedSelectionDialog narrow(en, {}, &window);
    EXPECT_EQ(narrow.size(), QSize(400 - 32, 525));
}

TEST_F(CombinedSelectionDialogTest, Screenshots) {
    for (const QString& lang : {QStringLiteral("tr"), QStringLiteral("en"), QStringLiteral("de")}) {
        for (const bool dark : {false, true}) {
            QApplication::setPalette(AppTheme::forMode(dark).palette());
            for (const int width : {400, 1000}) {
                QWidget window;
                window.resize(width, 800);
                CombinedSelectionDialog dialog(lang, {"heart", "bmi"}, &window);
                dialog.show();
                QCoreApplication::processEvents();
                const QString name = QStringLiteral("combined_dialog_%1_%2_%3")
                                         .arg(lang, dark ? "dark" : "light")
                                         .arg(width);
                expectScreenshot(&dialog, name, dark);
            }
        }
    }
}

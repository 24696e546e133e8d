#include "ui/screens/calculator_screen.h"

#include "system/providers/favorites_provider.h"
#include "ui/app_router.h"
#include "ui/router.h"
#include "ui/widgets/floating_notice.h"
#include "ui/widgets/route_guards.h"
#include "ui/widgets/rule_banner.h"

#include "kit_fixture.h"
#include "support/screenshot.h"
#include "ui/theme/app_theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

class CalculatorScreenTest : public KitFixture {
protected:
    void SetUp() override {
        KitFixture::SetUp();
        setLang(QStringLiteral("en"));
        settle(m_container.get(favoritesProvider));
        m_router = makeAppRouter(m_container);
        m_window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_router->view());
        m_window->resize(500, 900);
        m_window->show();
    }
    void TearDown() override {
        m_window.reset();
        m_router.reset();
    }

    CalculatorScreen* open(const QString& id, const QVariantMap& extra = {}) {
        m_router->go(QStringLiteral("/calc/") + id, extra);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        for (CalculatorScreen* screen : m_window->findChildren<CalculatorScreen*>()) {
            if (screen->calcId() == id && screen->isVisible()) {
                return screen;
            }
        }
        return nullptr;
    }

    static QLineEdit* numberField(CalculatorScreen* screen, const QString& key) {
        for (QWidget* child : screen->form()->findChildren<QWidget*>()) {
            if (child->property("fieldKey").toString() == key) {
                return child->findChild<QLineEdit*>();
            }
        }
        return nullptr;
    }
    static void type(CalculatorScreen* screen, const QString& key, const QString& text) {
        QLineEdit* edit = numberField(screen, key);
        ASSERT_TRUE(edit) << key.toStdString();
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    static QString shownValue(CalculatorScreen* screen) {
        auto* value = screen->findChild<QLabel*>(QStringLiteral("resultValue"));
        return value && value->isVisibleTo(screen) ? value->text() : QString();
    }
    static int visibleCount(QWidget* root, const char* objectName) {
        int count = 0;
        for (QWidget* w : root->findChildren<QWidget*>(QString::fromLatin1(objectName))) {
            if (w->isVisibleTo(root) && !w->property("goingAway").toBool()) {
                ++count;
            }
        }
        return count;
    }
    void settleDeletes() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<Router> m_router;
    std::unique_ptr<QWidget> m_window;
};

} // namespace

TEST_F(CalculatorScreenTest, UnknownIdShowsNotFoundAndReturnsHome) {
    m_router->push(QStringLiteral("/calc/bmi"));
    CalculatorScreen* screen = open(QStringLiteral("no_such_calc"));
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->isFound());
    EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("calculatorNotFound")));
    bool titled = false;
    for (QWidget* part : screen->findChildren<QWidget*>()) {
        titled = titled || part->accessibleName() == QStringLiteral("no_such_calc");
    }
    EXPECT_TRUE(titled);
    auto* home = screen->findChild<QPushButton*>(QStringLiteral("backHomeButton"));
    ASSERT_TRUE(home);
    EXPECT_EQ(home->text(), QStringLiteral("Back to Home"));
    QTest::mouseClick(home, Qt::LeftButton);
    EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/"));
    EXPECT_EQ(m_router->depth(), 1);
}

TEST_F(CalculatorScreenTest, LayoutSwitchesAt712Pixels) {
    CalculatorScreen* screen = open(QStringLiteral("bmi"));
    ASSERT_TRUE(screen);
    m_window->resize(711, 800);
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen->isWide());
    EXPECT_EQ(visibleCount(screen, "emptyResultHint"), 0);
    m_window->resize(712, 800);
    QCoreApplication::processEvents();
    EXPECT_TRUE(screen->isWide());
    settleDeletes();
    EXPECT_EQ(visibleCount(screen, "emptyResultHint"), 1);
}

TEST_F(CalculatorScreenTest, ComputesOnEveryChangeAndShowsTheRuleBanner) {
    CalculatorScreen* screen = open(QStringLiteral("bmi"));
    ASSERT_TRUE(screen);
    // 70 kg at 175 cm: BMI 22.9, normal weight, no banner.
    type(screen, QStringLiteral("weight"), QStringLiteral("70"));
    type(screen, QStringLiteral("height"), QStringLiteral("175"));
    settleDeletes();
    EXPECT_EQ(shownValue(screen), QStringLiteral("22.9"));
    EXPECT_EQ(visibleCount(screen, "resultPanel"), 1);
    EXPECT_TRUE(screen->findChildren<RuleBanner*>().isEmpty());
    // 95 kg at 175 cm: BMI 31.0, the obesity rule shows.
    type(screen, QStringLiteral("weight"), QStringLiteral("95"));
    settleDeletes();
    EXPECT_EQ(shownValue(screen), QStringLiteral("31.0"));
    EXPECT_EQ(screen->findChildren<RuleBanner*>().size(), 1);
    EXPECT_EQ(visibleCount(screen, "sourceCard"), 1);
}

TEST_F(CalculatorScreenTest, CalculateOnUntouchedFormThenReset) {
    CalculatorScreen* screen = open(QStringLiteral("bmi"));
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->result().has_value());
    QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("calculateButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(screen->result().has_value());
    settleDeletes();
    EXPECT_EQ(visibleCount(screen, "resultPanel"), 1);
    type(screen, QStringLiteral("weight"), QStringLiteral("70"));
    QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("resetButton")),
                      Qt::LeftButton);
    settleDeletes();
    EXPECT_FALSE(screen->result().has_value());
    EXPECT_TRUE(screen->values().isEmpty());
    EXPECT_EQ(visibleCount(screen, "resultPanel"), 0);
    EXPECT_TRUE(numberField(screen, QStringLiteral("weight"))->text().isEmpty());
}

TEST_F(CalculatorScreenTest, ComputeThatRaisesShowsTheInputNotice) {
    CalculatorScreen* screen = open(QStringLiteral("qtc"));
    ASSERT_TRUE(screen);
    auto* formula = screen->form()->findChild<QComboBox*>();
    ASSERT_TRUE(formula);
    formula->activated(0);
    type(screen, QStringLiteral("qt"), QStringLiteral("400"));
    type(screen, QStringLiteral("hr"), QStringLiteral("60"));
    settleDeletes();
    EXPECT_TRUE(screen->result().has_value());
    // A heart rate of 0 has no RR interval.
    type(screen, QStringLiteral("hr"), QStringLiteral("0"));
    settleDeletes();
    EXPECT_FALSE(screen->result().has_value());
    EXPECT_EQ(visibleCount(screen, "resultPanel"), 0);
    auto* notice = m_window->findChild<FloatingNotice*>();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->text(), QStringLiteral("Please check your input values."));
    EXPECT_EQ(screen->values().value(QStringLiteral("hr")), CalcValue(0.0));
    EXPECT_EQ(CalculatorScreen::invalidInputText(QStringLiteral("tr")),
              QStringLiteral("Lütfen girdiğiniz değerleri kontrol edin."));
}

TEST_F(CalculatorScreenTest, ReferenceLinesAndStandardFormulaBadge) {
    struct Case {
        const char* id;
        bool tappable;
        bool badge;
    };
    for (const Case& c : {Case{"ibw", false, true}, Case{"lab_values", false, true},
                          Case{"map", false, true}, Case{"bmi", true, false}}) {
        CalculatorScreen* screen = open(QString::fromLatin1(c.id));
        ASSERT_TRUE(screen) << c.id;
        QCoreApplication::processEvents();
        auto* line = screen->findChild<QWidget*>(QStringLiteral("referenceLine"));
        ASSERT_TRUE(line) << c.id;
        EXPECT_EQ(line->property("tappable").toBool(), c.tappable) << c.id;
        EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("standardFormulaBadge")) != nullptr,
                  c.badge)
            << c.id;
        QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("calculateButton")),
                          Qt::LeftButton);
        settleDeletes();
        auto* source = screen->findChild<QWidget*>(QStringLiteral("sourceCard"));
        ASSERT_TRUE(source) << c.id;
        EXPECT_EQ(source->property("tappable").toBool(), c.tappable) << c.id;
    }
}

TEST_F(CalculatorScreenTest, LinkedSummaryOpensOnceAndOnlyForTheBooleanExtra) {
    CalculatorScreen* screen =
        open(QStringLiteral("bmi"), {{QStringLiteral("showLinkedSummary"), true}});
    ASSERT_TRUE(screen);
    QCoreApplication::processEvents();
    ASSERT_TRUE(screen->linkedSummary());
    EXPECT_EQ(screen->linkedSummary()->objectName(), QStringLiteral("linkedSummarySheet"));
    screen->linkedSummary()->findChild<QPushButton*>(QStringLiteral("summaryContinue"))->click();
    settleDeletes();
    EXPECT_FALSE(screen->linkedSummary());
    m_window->resize(1000, 800);
    QCoreApplication::processEvents();
    m_window->resize(500, 800);
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen->linkedSummary());

    screen = open(QStringLiteral("bmi"),
                  {{QStringLiteral("showLinkedSummary"), QStringLiteral("true")}});
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen->linkedSummaryOpened());
    screen = open(QStringLiteral("bmi"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen->linkedSummaryOpened());
}

TEST_F(CalculatorScreenTest, StarTogglesTheFavourite) {
    CalculatorScreen* screen = open(QStringLiteral("bmi"));
    ASSERT_TRUE(screen);
    auto star = [screen] {
        return screen->findChild<QToolButton*>(QStringLiteral("favoriteStar"));
    };
    ASSERT_TRUE(star());
    EXPECT_FALSE(star()->property("favorite").toBool());
    QTest::mouseClick(star(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] {
        return m_container.get(favoritesProvider).current().contains(QStringLiteral("bmi"));
    }));
    settleDeletes();
    EXPECT_TRUE(star()->property("favorite").toBool());
}

TEST_F(CalculatorScreenTest, LooksRightInBothThemesAndLanguages) {
    for (const bool dark : {false, true}) {
        setDark(dark);
        // The look the application gives every window.
        QApplication::setPalette(AppTheme::forMode(dark).palette());
        qApp->setStyleSheet(AppTheme::forMode(dark).styleSheet());
        for (const char* lang : {"tr", "en", "de"}) {
            setLang(QString::fromLatin1(lang));
            for (const int width : {420, 1000}) {
                m_window->resize(width, 900);
                CalculatorScreen* screen = open(QStringLiteral("bmi"));
                ASSERT_TRUE(screen);
                type(screen, QStringLiteral("weight"), QStringLiteral("95"));
                type(screen, QStringLiteral("height"), QStringLiteral("175"));
                settleDeletes();
                m_window->layout()->activate();
                QTest::qWait(350); // the result fades in
                EXPECT_FALSE(grabToPng(m_window.get(), QStringLiteral("calculator_bmi_%1_%2_%3")
                                                           .arg(dark ? "dark" : "light", lang)
                                                           .arg(width))
                                 .isEmpty());
            }
        }
    }
    QApplication::setPalette(AppTheme::light().palette());
    qApp->setStyleSheet(QString());
}

TEST(ResultColours, CriticalTextStaysReadableInTheDarkTheme) {
    const QColor critical = QColor::fromRgba(sevColors(SevClass::critical).strong);
    EXPECT_EQ(AppTheme::light().textAccent(critical), critical);
    EXPECT_GE(AppTheme::dark().textAccent(critical).lightnessF(), 0.6);
    // Colours that already read well are kept in both themes.
    for (const SevClass sev : {SevClass::info, SevClass::low, SevClass::mod, SevClass::high}) {
        const QColor strong = QColor::fromRgba(sevColors(sev).strong);
        EXPECT_EQ(AppTheme::dark().textAccent(strong), strong);
    }
}

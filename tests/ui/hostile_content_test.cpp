// The drug and market screens (and the rest) against content as a careless or compromised back
// end could publish it: markup never reaches a tooltip as rich text, "&" never becomes a
// keyboard mnemonic, the product page's brand name and barcode are selectable, a slug with
// Turkish letters opens its page, and fields of a megabyte open as fast as ordinary ones.

#include "core/text/display_text.h"
#include "system/platform/launcher.h"
#include "ui/app_router.h"
#include "ui/kit/card_list_view.h"
#include "ui/kit/selectable_text.h"
#include "ui/platform/uri_helper.h"
#include "ui/router.h"
#include "ui/screens/drug_detail_screen.h"
#include "ui/screens/drug_reference_screen.h"
#include "ui/screens/flowchart_reference_screen.h"
#include "ui/screens/market_product_detail_screen.h"
#include "ui/screens/market_products_list.h"
#include "ui/screens/market_products_model.h"
#include "ui/screens/market_products_screen.h"
#include "ui/widgets/cor_search_bar.h"
#include "ui/widgets/drug_list_model.h"
#include "ui/widgets/drug_page_parts.h"
#include "ui/widgets/linked_text.h"

#include "hostile_content_fixture.h"
#include "support/recording_launcher.h"
#include "support/router_view.h"
#include "support/screenshot.h"
#include "support/stall_ticker.h"
#include "support/wait.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHelpEvent>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolTip>

#include <algorithm>
#include <functional>
#include <iostream>

namespace ui_hostile_content_test {

namespace {

using namespace drug_page_parts;

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

class HostileContent : public HostileContentFixture, public RouterAndView {
public:
    void SetUp() override {
        HostileContentFixture::SetUp();
        // Turkish shows the inline texts of the interface; the content translates the others.
        setLang(QStringLiteral("en"));
        m_launcher = installRecordingLauncher(m_container);
    }
    void TearDown() override {
        QToolTip::hideText();
        freeRouterAndView();
        HostileContentFixture::TearDown();
    }

    // A fresh router and view showing `location` at the width, shown and active.
    QWidget* open(const QString& location, int width = 1100, int height = 900) {
        makeRouterAndView(m_container);
        m_router->go(location);
        m_view->resize(width, height);
        m_view->show();
        m_view->activateWindow();
        settleEvents();
        return m_view.get();
    }

    static void settleEvents() {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Replaces the current catalog and waits for it.
    void useCatalog(const hostile::Options& options) {
        m_options = options;
        m_catalog = hostile::catalog(options);
        installOverlay();
        auto& holder = m_container.get(contentCatalogProvider);
        holder.invalidate();
        settle(holder);
    }

    template <class T> T* one(const QString& name = {}) const {
        for (T* child : m_view->findChildren<T*>(name)) {
            if (child->isVisibleTo(m_view.get())) {
                return child;
            }
        }
        return nullptr;
    }

    // The tooltip the widget shows where the pointer rests at `at` (its centre by default).
    static QString toolTipAt(QWidget* widget, QPoint at = QPoint(-1, -1)) {
        if (at.x() < 0) {
            at = widget->rect().center();
        }
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
        QCoreApplication::sendEvent(widget, &help);
        const QString shown = QToolTip::text();
        QToolTip::hideText();
        return shown;
    }

    // Every tooltip the window holds now, widget by widget and item by item of its lists.
    QStringList everyToolTip() const {
        QStringList tips;
        for (QWidget* widget : m_view->findChildren<QWidget*>()) {
            if (!widget->toolTip().isEmpty()) {
                tips.append(widget->toolTip());
            }
            QAbstractItemModel* model = nullptr;
            if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
                model = view->model();
            } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
                model = combo->model();
            }
            for (int row = 0; model && row < std::min(model->rowCount(), 200); ++row) {
                const QString tip = model->index(row, 0).data(Qt::ToolTipRole).toString();
                if (!tip.isEmpty()) {
                    tips.append(tip);
                }
            }
        }
        if (auto* screen = one<DrugReferenceScreen>()) {
            const DrugListModel& model = screen->model();
            for (int row = 0; row < model.rowCount(); ++row) {
                tips.append(model.index(row).data(Qt::ToolTipRole).toString());
            }
        }
        return tips;
    }

    std::shared_ptr<RecordingLauncher> m_launcher;
};

// The drug's app-bar title as the page builds it.
const QString hostileTitle =
    q(hostile::drugName + " (" + hostile::brandName + ", " + hostile::markup + ")");

// Every route of the application with the hostile content behind it.
const char* const everyRoute[] = {
    "/",
    "/drugs",
    "/drugs/hostile",
    "/market-products",
    "/market-products?drug=hostile",
    "/market-products/mp_hostile",
    "/market-products/mp_markup",
    "/flowcharts",
    "/flowcharts/fc_hostile",
    "/assistants",
    "/assistants/checklist/cl_hostile",
    "/assistants/wizard/wz_hostile",
    "/calc/bmi",
    "/calc/ped_dose",
    "/combined-assessment",
    "/references",
    "/search",
    "/unit-converter",
    "/settings",
    "/ai",
};

// Every text of a table with markup around it and a mnemonic after it.
TextNodePtr markedUp(const TextNodePtr& node) {
    if (!node) {
        return node;
    }
    if (node->isText()) {
        return TextNode::makeText(QStringLiteral("<b>") + node->text() +
                                  QStringLiteral("</b><img src=\"file:///etc/hostname\"> &m"));
    }
    if (!node->isTable()) {
        return node;
    }
    QList<std::pair<QString, TextNodePtr>> entries;
    for (const QString& key : node->keys()) {
        entries.append({key, markedUp(node->value(key))});
    }
    return TextNode::makeTable(entries);
}

} // namespace

TEST_F(HostileContent, ToolTipsAndAccessibleNamesShowContentVerbatim) {
    struct Row {
        const char* where;
        const char* location;
        // The text the tooltip or name gives for the place.
        std::function<QString(HostileContent&)> read;
        QString expected;
    };
    const auto tipOf = [](const char* name) {
        return [name](HostileContent& t) {
            QWidget* widget = t.one<QWidget>(QString::fromLatin1(name));
            return widget ? hostile::renderedTip(widget->toolTip()).plain
                          : QStringLiteral("<missing>");
        };
    };
    const auto nameOf = [](const char* name) {
        return [name](HostileContent& t) {
            QWidget* widget = t.one<QWidget>(QString::fromLatin1(name));
            return widget ? widget->accessibleName() : QStringLiteral("<missing>");
        };
    };
    const Row rows[] = {
        {"monograph title, first line", "/drugs/hostile", tipOf("drugTitleFirst"), hostileTitle},
        {"monograph title, second line", "/drugs/hostile", tipOf("drugTitleSecond"),
         q(hostile::drugSubcategory)},
        {"monograph source address", "/drugs/hostile", tipOf("sourceUrl"),
         q(hostile::referenceUrl)},
        {"monograph title, spoken", "/drugs/hostile", nameOf("drugTitleFirst"), hostileTitle},
        {"monograph product row, spoken", "/drugs/hostile", nameOf("marketProductRow"),
         q(hostile::brandName)},
        {"drug list card", "/drugs",
         [](HostileContent& t) {
             const DrugListModel& model = t.one<DrugReferenceScreen>()->model();
             for (int row = 0; row < model.rowCount(); ++row) {
                 if (model.drugId(row) == QLatin1String("hostile")) {
                     return hostile::renderedTip(model.index(row).data(Qt::ToolTipRole).toString())
                         .plain;
                 }
             }
             return QStringLiteral("<missing>");
         },
         q(hostile::drugName)},
        {"market list monograph icon", "/market-products",
         [](HostileContent& t) {
             CardListView* view = t.one<MarketProductsScreen>()->listView();
             MarketProductsDelegate* delegate = t.one<MarketProductsScreen>()->listDelegate();
             MarketProductsModel* model = t.one<MarketProductsScreen>()->model();
             for (int row = 0; row < model->rowCount(); ++row) {
                 const MarketProductEntry* entry = model->entryAt(row);
                 if (entry && entry->product().id() == QLatin1String("mp_hostile")) {
                     const QModelIndex index = model->index(row, 0);
                     view->scrollTo(index);
                     const QRect icon = delegate->monographIconRect(view->visualRect(index), index);
                     return hostile::renderedTip(toolTipAt(view->viewport(), icon.center())).plain;
                 }
             }
             return QStringLiteral("<missing>");
         },
         q("Monografi&M " + hostile::markup)},
        {"flowchart card", "/flowcharts",
         [](HostileContent& t) {
             CardListView* view = t.one<FlowchartReferenceScreen>()->cardList();
             const int row = int(t.one<FlowchartReferenceScreen>()->cardTitles().indexOf(
                 q(hostile::flowchartTitle)));
             if (row < 0) {
                 return QStringLiteral("<missing>");
             }
             view->scrollTo(view->model()->index(row, 0));
             return hostile::renderedTip(toolTipAt(view->viewport(), view->rowRect(row).center()))
                 .plain;
         },
         q(hostile::flowchartTitle)},
        {"flowchart source address", "/flowcharts/fc_hostile",
         [](HostileContent& t) {
             for (QWidget* widget : t.m_view->findChildren<QWidget*>()) {
                 const QString tip = hostile::renderedTip(widget->toolTip()).plain;
                 if (tip.startsWith(QStringLiteral("https://"))) {
                     return tip;
                 }
             }
             return QStringLiteral("<missing>");
         },
         q(hostile::referenceUrl)},
    };
    for (const Row& row : rows) {
        open(QString::fromLatin1(row.location));
        EXPECT_EQ(row.read(*this).toStdString(), row.expected.toStdString()) << row.where;
        // Whatever else the screen holds: no tooltip draws any of its text bold, as an image
        // or as a link.
        for (const QString& tip : everyToolTip()) {
            EXPECT_FALSE(hostile::renderedTip(tip).formatted)
                << row.where << ": " << tip.left(200).toStdString();
        }
    }
}

TEST_F(HostileContent, NoScreenTurnsMarkupOrAnAmpersandOfItsTextsIntoFormatOrKey) {
    // Every translation text of the application, built in or delivered, carries markup and an
    // "&" now; every screen is built from them.
    QList<std::pair<QString, TextNodePtr>> languages;
    for (const QString& lang : {QStringLiteral("tr"), QStringLiteral("en"), QStringLiteral("de")}) {
        languages.append({lang, markedUp(i18n::langMap(lang))});
    }
    i18n::setRemoteLocalizationOverlay(TextNode::makeTable(languages));
    for (const char* location : everyRoute) {
        open(QString::fromLatin1(location));
        const QString where = QString::fromLatin1(location);
        for (const QString& tip : everyToolTip()) {
            EXPECT_FALSE(hostile::renderedTip(tip).formatted)
                << location << ": " << tip.left(200).toStdString();
        }
        for (QAbstractButton* button : m_view->findChildren<QAbstractButton*>()) {
            EXPECT_TRUE(button->shortcut().isEmpty())
                << location << ": " << button->objectName().toStdString() << " \""
                << button->text().left(80).toStdString() << "\" registers "
                << button->shortcut().toString().toStdString();
        }
        for (QAction* action : m_view->findChildren<QAction*>()) {
            EXPECT_TRUE(QKeySequence::mnemonic(action->text()).isEmpty())
                << location << ": action \"" << action->text().toStdString() << "\"";
        }
    }
}

TEST_F(HostileContent, AltAndALetterOfContentOpensNothing) {
    struct Row {
        const char* where;
        const char* location;
        Qt::Key key;
        // The text that holds the letter, as the user must read it on the page.
        QString shown;
    };
    const Row rows[] = {
        {"monograph product row \"Ali&Veli 5 mg\"", "/drugs/hostile", Qt::Key_V,
         q(hostile::brandName)},
        {"product page source button", "/market-products/mp_hostile", Qt::Key_Y,
         q("Kaynak&Y " + hostile::markup)},
        {"checklist finding button", "/assistants/checklist/cl_hostile", Qt::Key_M,
         q(hostile::normalButton)},
        {"drug list filter chip", "/drugs", Qt::Key_T, q(hostile::filterChip)},
    };
    for (const Row& row : rows) {
        open(QString::fromLatin1(row.location));
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_view.get())) << row.where;
        // The text is on the page, "&" and all.
        bool found = false;
        for (QAbstractButton* button : m_view->findChildren<QAbstractButton*>()) {
            const bool styleDrawn = qobject_cast<QPushButton*>(button) != nullptr;
            const QString shown =
                styleDrawn ? hostile::textWithoutMnemonicMarks(button->text()) : button->text();
            if (shown == row.shown || button->accessibleName() == row.shown) {
                found = true;
                EXPECT_EQ(shown, row.shown) << row.where;
                EXPECT_TRUE(button->shortcut().isEmpty()) << row.where;
            }
        }
        EXPECT_TRUE(found) << row.where << ": no button shows " << row.shown.toStdString();
        const QString before = m_router->currentLocation();
        const int depth = m_router->depth();
        int clicks = 0;
        for (QAbstractButton* button : m_view->findChildren<QAbstractButton*>()) {
            QObject::connect(button, &QAbstractButton::clicked, m_view.get(),
                             [&clicks] { ++clicks; });
        }
        // As the window system delivers it, so the shortcut map sees it. A mnemonic presses its
        // button at once and clicks it a moment later: no button may be down.
        QTest::keyClick(m_view->windowHandle(), row.key, Qt::AltModifier);
        for (QAbstractButton* button : m_view->findChildren<QAbstractButton*>()) {
            EXPECT_FALSE(button->isDown()) << row.where << ": " << button->text().toStdString();
        }
        settleEvents();
        EXPECT_EQ(clicks, 0) << row.where;
        EXPECT_EQ(m_router->currentLocation(), before) << row.where;
        EXPECT_EQ(m_router->depth(), depth) << row.where;
        EXPECT_TRUE(m_launcher->opened.isEmpty()) << row.where;
    }
}

TEST_F(HostileContent, ProductBrandNameAndBarcodeAreSelectableAndCopied) {
    open(QStringLiteral("/market-products/mp_hostile"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_view.get()));
    auto* brand = one<SelectableText>(QStringLiteral("marketProductBrand"));
    ASSERT_NE(brand, nullptr);
    EXPECT_EQ(brand->text(), q(hostile::brandName));
    SelectableText* barcode = nullptr;
    for (auto* value :
         m_view->findChildren<SelectableText*>(QStringLiteral("marketProductFieldValue"))) {
        if (value->text() == QStringLiteral("8699514010019")) {
            barcode = value;
        }
    }
    ASSERT_NE(barcode, nullptr);

    // The mouse: a drag across the brand name selects it.
    QWidget* port = brand->viewport();
    QTest::mousePress(port, Qt::LeftButton, {}, QPoint(1, port->height() / 2));
    QMouseEvent move(QEvent::MouseMove, QPointF(port->width() - 1, port->height() / 2.0),
                     port->mapToGlobal(QPointF(port->width() - 1, port->height() / 2.0)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(port, &move);
    QTest::mouseRelease(port, Qt::LeftButton, {}, QPoint(port->width() - 1, port->height() / 2));
    EXPECT_EQ(brand->selectedText(), q(hostile::brandName));
    QTest::keyClick(brand, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), q(hostile::brandName));

    // The keyboard: Tab reaches the barcode, Shift+End selects it, Ctrl+C copies it.
    QApplication::clipboard()->clear();
    QWidget* reached = nullptr;
    brand->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 12 && reached != barcode; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached = QApplication::focusWidget();
    }
    ASSERT_EQ(reached, barcode) << "Tab never reached the barcode";
    QTest::keyClick(barcode, Qt::Key_Home);
    QTest::keyClick(barcode, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(barcode->selectedText(), QStringLiteral("8699514010019"));
    QTest::keyClick(barcode, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("8699514010019"));
    // Selecting changes nothing else: the page and its texts stay.
    EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/market-products/mp_hostile"));
    EXPECT_EQ(barcode->text(), QStringLiteral("8699514010019"));
    EXPECT_TRUE(barcode->isReadOnly());
}

TEST_F(HostileContent, ASlugWithTurkishLettersOpensItsPageEncodedAsOneSegment) {
    open(QStringLiteral("/market-products/mp_hostile"));
    auto* source = one<QAbstractButton>(QStringLiteral("marketProductSource"));
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->isEnabled());
    QTest::mouseClick(source, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return !m_launcher->opened.isEmpty(); }));
    const QUrl opened = m_launcher->opened.first();
    EXPECT_EQ(opened.scheme(), QStringLiteral("https"));
    EXPECT_EQ(opened.host(), MarketProduct::sourceSiteBase().host());
    EXPECT_TRUE(opened.toEncoded().endsWith("/v/a%C4%9Fr%C4%B1-kesici/"))
        << opened.toEncoded().toStdString();
}

namespace {

// The interface thread's own time (its time on a core: the same on a busy machine as on a quiet
// one) that `work` takes, in milliseconds.
template <class Work> double ownMs(Work work) {
    const long long before = runTimeNs();
    work();
    return double(runTimeNs() - before) / 1e6;
}

// Open and first paint of a location, measured once.
template <class Fixture>
double openAndPaint(Fixture& t, const QString& location, int width = 1100) {
    return ownMs([&] {
        t.open(location, width);
        t.view()->grab();
    });
}

// How many times the screen's own time with ordinary fields the screen with fields of a
// megabyte may take. Each field is cut to what is shown before it is measured or laid out, so
// the two take 1.1 to 2.7 times each other in the sanitizer build; a field laid out whole
// takes seconds, tens of times the ordinary screen.
constexpr double longFieldRatio = 8;

} // namespace

class LongFields : public HostileContent {
public:
    using HostileContent::open;
    QWidget* view() const { return m_view.get(); }

protected:
    // The screen with normal-length fields, then with long ones, each opened and painted once:
    // the long one stays within a few times the normal one, and the figures are printed.
    void compare(const char* what, const QString& location, const hostile::Options& longer,
                 const std::function<void(LongFields&)>& checkCut) {
        useCatalog({});
        const double normal = openAndPaint(*this, location);
        useCatalog(longer);
        const double longRun = openAndPaint(*this, location);
        checkCut(*this);
        std::cout << "[ figures  ] " << what << ": own time normal " << normal << " ms, long "
                  << longRun << " ms, ratio " << longRun / normal << std::endl;
        EXPECT_LE(longRun, longFieldRatio * normal)
            << what << ": normal " << normal << " ms, long " << longRun << " ms";
    }
};

constexpr qsizetype megabyte = 1 << 20;

TEST_F(LongFields, FiveDrugsWithMegabyteNamesOpenTheListAsFastAsShortNames) {
    hostile::Options longer;
    longer.longNamedDrugs = 5;
    longer.longNameLength = megabyte;
    compare("drug list, five 1 MB names", QStringLiteral("/drugs"), longer, [](LongFields& t) {
        const DrugListModel& model = t.one<DrugReferenceScreen>()->model();
        ASSERT_EQ(model.rowCount(), 6);
        for (int row = 0; row < model.rowCount(); ++row) {
            const QString name = model.card(row).name;
            EXPECT_LE(name.size(), display_text::lineLength);
            if (model.drugId(row).startsWith(QLatin1String("long"))) {
                EXPECT_TRUE(name.endsWith(QStringLiteral("\u2026")));
            }
        }
    });
    // The catalog keeps the names whole.
    EXPECT_EQ(m_catalog->drugs().last().genericName().size(), megabyte);
}

TEST_F(LongFields, AMegabyteSectionBodyOpensTheMonographAsFastAsAShortOne) {
    hostile::Options longer;
    longer.indicationsLength = megabyte;
    compare("monograph, 1 MB indications", QStringLiteral("/drugs/hostile"), longer,
            [](LongFields& t) {
                auto* section = t.one<QWidget>(QStringLiteral("drugSection_indications"));
                ASSERT_NE(section, nullptr);
                auto* text = section->findChild<LinkedText*>();
                ASSERT_NE(text, nullptr);
                EXPECT_LE(text->shownPlainText().size(), display_text::proseLength);
                EXPECT_TRUE(text->shownPlainText().endsWith(QStringLiteral("\u2026")));
            });
}

TEST_F(LongFields, AMegabyteBrandNameOpensTheListAndThePageAsFastAsAShortOne) {
    hostile::Options longer;
    longer.longBrandLength = megabyte;
    compare("market list, 1 MB brand name", QStringLiteral("/market-products"), longer,
            [](LongFields&) {});
    compare("monograph, 1 MB product brand name", QStringLiteral("/drugs/hostile"), longer,
            [](LongFields& t) {
                for (auto* row : t.view()->findChildren<MarketProductRow*>()) {
                    EXPECT_LE(row->row().brandName.size(), display_text::lineLength);
                }
            });
    // The long product's page, against the short product's page.
    useCatalog(longer);
    const double normal = openAndPaint(*this, QStringLiteral("/market-products/mp_hostile"));
    const double longRun = openAndPaint(*this, QStringLiteral("/market-products/mp_long"));
    std::cout << "[ figures  ] product page, 1 MB brand name: own time normal " << normal
              << " ms, long " << longRun << " ms, ratio " << longRun / normal << std::endl;
    EXPECT_LE(longRun, longFieldRatio * normal)
        << "normal " << normal << " ms, long " << longRun << " ms";
    auto* brand = one<SelectableText>(QStringLiteral("marketProductBrand"));
    ASSERT_NE(brand, nullptr);
    EXPECT_LE(brand->text().size(), display_text::lineLength);
}

TEST_F(LongFields, AMegabyteQueryFiltersTheMarketListAsFastAsAShortOne) {
    open(QStringLiteral("/market-products"));
    MarketProductsModel* model = one<MarketProductsScreen>()->model();
    const auto timed = [&](const QString& query) {
        return ownMs([&] {
            model->setQuery(query);
            model->setQuery(QString());
            m_view->grab();
        });
    };
    const QString huge = q(hostile::longText(megabyte, "ali "));
    // Each measured once, one after the other. The filter works on the query cut to a line, so
    // the long query costs what a short one does (0.9 times it in the sanitizer build); folding
    // the whole megabyte alone takes about three times the short query there, and matching it
    // against each product seconds.
    const double normal = timed(QStringLiteral("ali veli"));
    const double longRun = timed(huge);
    std::cout << "[ figures  ] market query of 1 MB: own time normal " << normal << " ms, long "
              << longRun << " ms, ratio " << longRun / normal << std::endl;
    EXPECT_LE(longRun, longFieldRatio * normal)
        << "normal " << normal << " ms, long " << longRun << " ms";
    model->setQuery(huge);
    EXPECT_LE(model->foldedQuery().size(), display_text::lineLength);
    EXPECT_FALSE(model->foldedQuery().isEmpty());
    EXPECT_EQ(model->filteredCount(), 0);
}

TEST_F(HostileContent, ScreenshotsShowTheTextsAsWrittenAndWidenNoPage) {
    const char* const locations[] = {"/drugs", "/drugs/hostile", "/market-products",
                                     "/market-products/mp_hostile"};
    const auto shoot = [this](const char* location, int width, bool dark, const QString& name) {
        open(QString::fromLatin1(location), width, 1400);
        // The drug list's rows enter one after another: wait until the last one shown is in.
        auto* screen = one<DrugReferenceScreen>();
        if (CardListView* rows = screen ? screen->rowsView() : nullptr) {
            const int shown = std::min(screen->model().rowCount(), 15);
            EXPECT_TRUE(waitUntil(
                [rows, shown] { return shown == 0 || rows->entranceProgress(shown - 1) >= 1.0; }));
        }
        expectScreenshot(m_view.get(), name, dark);
    };
    ScreenshotSeries series;
    series.applyTheme = [this](bool dark) {
        setDark(dark);
    };
    series.applyLang = [this](const QString& lang) {
        setLang(lang);
    };
    series.run([&](const ScreenshotCase& shot) {
        for (const char* location : locations) {
            shoot(location, shot.width, shot.dark,
                  QStringLiteral("hostile_%1_%2")
                      .arg(QString::fromLatin1(location + 1).replace('/', '_'), shot.tag()));
        }
    });
    // The tooltip of the monograph's title, as it is drawn.
    setDark(false);
    setLang(QStringLiteral("en"));
    open(QStringLiteral("/drugs/hostile"), 400);
    QWidget* title = one<QWidget>(QStringLiteral("drugTitleFirst"));
    ASSERT_NE(title, nullptr);
    QHelpEvent help(QEvent::ToolTip, title->rect().center(),
                    title->mapToGlobal(title->rect().center()));
    QCoreApplication::sendEvent(title, &help);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->inherits("QTipLabel") && top->isVisible()) {
            grabToPng(top, QStringLiteral("hostile_monograph_title_tooltip"));
        }
    }
    QToolTip::hideText();
    // Fields of a megabyte, cut where they are shown.
    hostile::Options longer;
    longer.longNamedDrugs = 5;
    longer.longNameLength = megabyte;
    longer.indicationsLength = megabyte;
    longer.longBrandLength = megabyte;
    useCatalog(longer);
    ScreenshotSeries widths;
    widths.themes = {false};
    widths.langs = {};
    widths.run([&](const ScreenshotCase& shot) {
        for (const char* location :
             {"/drugs", "/drugs/hostile", "/market-products", "/market-products/mp_long"}) {
            shoot(location, shot.width, false,
                  QStringLiteral("long_%1_%2")
                      .arg(QString::fromLatin1(location + 1).replace('/', '_'))
                      .arg(shot.width));
        }
    });
}

} // namespace ui_hostile_content_test

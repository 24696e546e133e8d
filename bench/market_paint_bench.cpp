// First paint of the market-product list: the time from handing the list its index to the end
// of its first paint, with 3,000 and with 30,000 generated products, interleaved; each figure is
// the minimum of several repetitions (wall time: painting involves the event loop). The list
// lays its rows out a batch at a time, so the figure must not grow with the count:
//   30,000 rows / 3,000 rows (<= 1.5)

#include "support/generated_catalog.h"
#include "system/providers/market_products_provider.h"
#include "ui/kit/card_list_view.h"
#include "ui/screens/market_products_list.h"
#include "ui/screens/market_products_model.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Counts the paint events its object has finished.
class PaintWatch : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++seen;
        }
        return false;
    }
    int seen = 0;
};

double lastModelMs = 0;

double firstPaintMs(const QList<MarketProductEntry>& index) {
    QElapsedTimer timer;
    timer.start();
    MarketProductsModel model;
    model.setTexts(QStringLiteral("Türkiye piyasasındaki ticari isimler"), QStringLiteral("ürün"));
    model.setIndex(index);
    lastModelMs = double(timer.nsecsElapsed()) / 1e6;
    std::unique_ptr<CardListView> view(
        market_products_list::makeView(&model, [] { return new QWidget; }));
    PaintWatch watch;
    view->viewport()->installEventFilter(&watch);
    view->resize(1000, 800);
    view->show();
    while (watch.seen == 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 0);
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppTheme::applyToApplication(false);
    generated_catalog::Counts counts;
    counts.drugs = 200;
    counts.flowcharts = 0;
    counts.checklists = 0;
    counts.wizards = 0;
    const ContentCatalog catalog = generated_catalog::make(counts);
    const QList<MarketProductEntry> large = market_products::buildIndex(catalog.marketProducts());
    const QList<MarketProductEntry> small =
        market_products::buildIndex(catalog.marketProducts().mid(0, 3000));
    firstPaintMs(small); // fonts and styles load once
    constexpr int repetitions = 7;
    double bestSmall = 1e9;
    double bestLarge = 1e9;
    double modelSmall = 1e9;
    double modelLarge = 1e9;
    for (int r = 0; r < repetitions; ++r) {
        bestSmall = std::min(bestSmall, firstPaintMs(small));
        modelSmall = std::min(modelSmall, lastModelMs);
        bestLarge = std::min(bestLarge, firstPaintMs(large));
        modelLarge = std::min(modelLarge, lastModelMs);
    }
    const double ratio = bestLarge / bestSmall;
    std::printf("market list first paint (minimum of %d interleaved repetitions, wall time):\n",
                repetitions);
    std::printf("  %-44s %8.3f ms / %8.3f ms = %5.2fx  (target <= 1.5x) %s\n",
                "30,000 rows / 3,000 rows", bestLarge, bestSmall, ratio,
                ratio <= 1.5 ? "ok" : "OVER");
    std::printf("  (of which the model's rows: %.3f ms and %.3f ms)\n", modelLarge, modelSmall);
    return 0;
}

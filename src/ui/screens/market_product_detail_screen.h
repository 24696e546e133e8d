#pragma once

#include "ui/screens/screen_scaffold.h"

#include <QString>
#include <QUrl>

#include <optional>

// The screen of "/market-products/:id": one product's header, its field card (ATC code, ATC
// group with its label, barcode), the way to its drug's monograph or the notice that there is
// none, the catalogue disclaimer, the button to its page on the outside drug-catalogue site and
// the footer. An unknown id (or a catalog not loaded yet) shows the not-found page, whose back
// arrow goes to the list; the page follows the catalog.
class MarketProductDetailScreen : public ScreenScaffold {
    Q_OBJECT
public:
    MarketProductDetailScreen(StateContainer& container, Router& router, QString id,
                              QWidget* parent = nullptr);

    static constexpr int columnWidth = 900;
    static constexpr int labelColumnWidth = 120;

    bool found() const { return m_found; }
    // The outside page the source button opens (none for a product whose address is unsafe).
    std::optional<QUrl> sourceUrl() const { return m_sourceUrl; }

    bool hasBackAction() const override { return true; }
    void goBack() override;

protected:
    void fill() override;

private:
    void openSource();

    QString m_id;
    bool m_found = false;
    std::optional<QUrl> m_sourceUrl;
};

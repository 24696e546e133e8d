#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class Router;
class StateContainer;

// One destination of the bottom navigation.
struct NavDestination {
    QString path;
    QString navLabelKey; // short label, may hold a line break
    QString labelKey;    // long label
    QString trLabel;     // Turkish long label
    QString icon;
    QString selectedIcon;
    bool iosGated = false;            // hidden while the platform gate is active
    bool needsMarketProducts = false; // shown only while market products are enabled
};

// The five destinations, in display order.
const QList<NavDestination>& navDestinations();

// The destinations in table order without the gated ones while the gate is active and without
// the market-products one while the switch is off.
QList<NavDestination> visibleNavDestinations(bool iosGateActive, bool marketProductsEnabled);

// The bar at the bottom of narrow layouts that reaches the main sections. It follows the
// platform gate and the market-products switch; tapping an item other than the current one
// replaces the current location with the item's path.
class CorBottomNav : public QWidget {
    Q_OBJECT
public:
    CorBottomNav(StateContainer& container, Router& router, QString currentPath, QString lang,
                 QWidget* parent = nullptr);

    static constexpr int barHeight = 66;

    void setLang(const QString& lang);

    // What the items show now, for tests and screens.
    QStringList itemPaths() const;
    QStringList itemLabels() const;   // the resolved labels, with their line breaks
    QStringList itemTooltips() const; // the labels on one line
    int selectedIndex() const;        // -1 when no item matches the current path
    QWidget* itemAt(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    StateContainer& m_container;
    Router& m_router;
    QString m_currentPath;
    QString m_lang;
    QList<NavDestination> m_shown;
    QList<QWidget*> m_items;
};

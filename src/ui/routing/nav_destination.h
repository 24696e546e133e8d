#pragma once

#include <QColor>
#include <QList>
#include <QString>

// One destination of the bottom navigation and of the home screen's section links (the route
// table's sections).
struct NavDestination {
    QString path;
    QString navLabelKey; // short label, may hold a line break
    QString labelKey;    // long label
    QString trLabel;     // Turkish long label
    QString icon;
    QString selectedIcon;
    bool iosGated = false;            // hidden while the platform gate is active
    bool needsMarketProducts = false; // shown only while market products are enabled
    QColor accent;                    // the section link's accent
};

// The destinations shown under the platform gate and the market-products switch, in order.
inline QList<NavDestination> shownDestinations(const QList<NavDestination>& all, bool iosGateActive,
                                               bool marketProductsEnabled) {
    QList<NavDestination> shown;
    for (const NavDestination& row : all) {
        if ((iosGateActive && row.iosGated) ||
            (!marketProductsEnabled && row.needsMarketProducts)) {
            continue;
        }
        shown.append(row);
    }
    return shown;
}

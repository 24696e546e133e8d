#pragma once

#include <QStringList>

class QWidget;

// What a user would see cut off or pushed sideways in a window: each entry names one visible
// widget under `root` (its class, object name and the offending sizes), empty when the page
// fits. Reported:
// - a page (a scroll area that fits its content to its width) whose content is wider than its
//   viewport: the page would need a horizontal scroll bar;
// - a widget reaching past the left or right edge of `root`;
// - a text label or inline-link text shorter than its text needs at its width, a label cut
//   with "…" where it may not be, and a one-line label narrower than its text;
// - a text button whose label is cut ("Cl…" for "Clear Filters"), and a drop-down whose closed
//   box cuts what it shows ("mg/…" for "mg/dL").
// Widgets inside areas that scroll sideways on purpose (chip strips sized to their chips) are
// left out.
QStringList overflowingWidgets(QWidget* root);

#pragma once

#include <QString>

#include <QtGlobal>

#include <optional>

// The kinds of rows of the references list, in list (and sort) order.
enum class ReferenceEntryType { calculator, drug, flowchart, checklist, wizard };

// One row of the references list: a calculator, drug, flowchart, checklist or wizard with the
// literature behind it, in one language. Built only by reference_index::buildReferenceEntries.
struct ReferenceEntry {
    // Id of the calculator or content item.
    QString id;
    ReferenceEntryType type = ReferenceEntryType::calculator;
    // Title in the requested language, plain text.
    QString title;
    // Second line (calculator description, drug subcategory, flowchart or assistant subtitle).
    std::optional<QString> subtitle;
    // Category label in the requested language; the screen groups rows under it.
    QString categoryLabel;
    // The source citation shown on the row; may be empty.
    QString reference;
    // Address of the source, opened by a tap on the row.
    std::optional<QString> referenceUrl;
    // Material icon name.
    QString icon;
    // ARGB.
    quint32 iconColor = 0;
    // The calculator rests on a standard formula (badge on the row).
    bool isStandardFormula = false;
    // The row's texts joined by single blanks; the screen's query is matched against it.
    QString searchText;

    // True when the address is present and not blank.
    bool hasExternalUrl() const;
};

#pragma once

#include "core/models/content_bundle.h"
#include "core/models/content_catalog.h"
#include "core/models/message_exception.h"
#include "core/services/parallel_runner.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// Raised when internal links of a set of bundles fail: every fault found, one per line.
class ContentLinkValidationException : public MessageException {
public:
    explicit ContentLinkValidationException(QString message)
        : MessageException("ContentLinkValidationException", std::move(message)) {}
};

// Checks that every internal link ("[label](drug:id)", and the types calc, wizard, exam,
// checklist, flowchart) in a set of bundles is well formed and names an item that exists once
// the bundles are merged onto a catalog.
class ContentLinkValidator {
public:
    ContentLinkValidator() = delete;

    // "\[([^\]]+)\]\(([^)]+)\)": group 1 the label, group 2 the target.
    static const QRegularExpression& markdownLink();
    // "(drug|calc|wizard|exam|checklist|flowchart):[a-z0-9_-]+", the whole trimmed target.
    static const QRegularExpression& internalTarget();

    // Throws ContentLinkValidationException listing every fault, in the order found.
    static void validateBundles(const QList<ContentBundle>& bundles, const ContentCatalog& catalog);
    static void validateBundle(const ContentBundle& bundle, const ContentCatalog& catalog);
    // validateBundles(bundles, base) for a `merged` that is base with the bundles merged on, as
    // ContentCatalog::mergeBundle gives it: the same faults in the same order, the bundles
    // checked side by side by `runner`.
    static void validateMergedBundles(const QList<ContentBundle>& bundles,
                                      const ContentCatalog& merged, const ParallelRunner& runner);
};

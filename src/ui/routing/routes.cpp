/*
 * Turns names and ids into location strings for the router. Fixed paths are literals, paths to one
 * item go through withId(), and the drug filter travels as a query item.
 */
#include "ui/routing/routes.h"

#include <QUrl>
#include <QUrlQuery>

namespace routes {

namespace {
// An id such as "a/b" becomes "a%2Fb" and so stays one segment. The encoded bytes are plain ASCII,
// which lets fromLatin1 take them without loss.
QString withId(const char* prefix, const QString& id) {
    return QString::fromLatin1(prefix) + QString::fromLatin1(QUrl::toPercentEncoding(id));
}
} // namespace

QString home() {
    return QStringLiteral("/");
}
QString calc(const QString& calculatorId) {
    return withId("/calc/", calculatorId);
}
QString combinedAssessment() {
    return QStringLiteral("/combined-assessment");
}
QString settings() {
    return QStringLiteral("/settings");
}
QString references() {
    return QStringLiteral("/references");
}
QString unitConverter() {
    return QStringLiteral("/unit-converter");
}
QString drugs() {
    return QStringLiteral("/drugs");
}
QString drug(const QString& drugId) {
    return withId("/drugs/", drugId);
}
QString marketProducts(const std::optional<QString>& drugId) {
    // Only a missing id gives the bare path; one that is present but empty still adds the query
    // item.
    if (!drugId) {
        return QStringLiteral("/market-products");
    }
    QUrlQuery query;
    // QUrlQuery reads percent sequences as already encoded, so the id is encoded beforehand: "a&b"
    // goes in as "a%26b" and stays one value.
    query.addQueryItem(QStringLiteral("drug"),
                       QString::fromLatin1(QUrl::toPercentEncoding(*drugId)));
    return QStringLiteral("/market-products?") + query.toString(QUrl::FullyEncoded);
}
QString marketProduct(const QString& productId) {
    return withId("/market-products/", productId);
}
QString flowcharts() {
    return QStringLiteral("/flowcharts");
}
QString flowchart(const QString& flowchartId) {
    return withId("/flowcharts/", flowchartId);
}
QString assistants() {
    return QStringLiteral("/assistants");
}
QString checklist(const QString& checklistId) {
    return withId("/assistants/checklist/", checklistId);
}
QString wizard(const QString& wizardId) {
    return withId("/assistants/wizard/", wizardId);
}
QString search() {
    return QStringLiteral("/search");
}
QString ai() {
    return QStringLiteral("/ai");
}

} // namespace routes

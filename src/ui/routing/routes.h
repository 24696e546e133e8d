#pragma once

#include <QString>

#include <optional>

// The application's paths, built by name: screens and panels never spell a path by hand. An id
// is one path segment, percent-encoded (the ids of the application are plain lower-case ASCII,
// so they read the same).
namespace routes {

QString home();
QString calc(const QString& calculatorId);
QString combinedAssessment();
QString settings();
QString references();
QString unitConverter();
QString drugs();
QString drug(const QString& drugId);
// The market-product list, filtered to one drug when given.
QString marketProducts(const std::optional<QString>& drugId = std::nullopt);
QString marketProduct(const QString& productId);
QString flowcharts();
QString flowchart(const QString& flowchartId);
QString assistants();
QString checklist(const QString& checklistId);
QString wizard(const QString& wizardId);
QString search();
QString ai();

} // namespace routes

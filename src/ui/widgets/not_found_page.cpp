/*
 * Shows a bold title with the requested location under it, both centred.
 */
#include "ui/widgets/not_found_page.h"

#include <QLabel>
#include <QVBoxLayout>

NotFoundPage::NotFoundPage(const QString& location, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("notFoundPage"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Page Not Found"), this);
    title->setObjectName(QStringLiteral("notFoundTitle"));
    // Plain text keeps a location that contains markup from being rendered; it appears exactly as
    // written.
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPixelSize(20);
    font.setBold(true);
    title->setFont(font);
    auto* detail = new QLabel(location, this);
    detail->setObjectName(QStringLiteral("notFoundLocation"));
    detail->setTextFormat(Qt::PlainText);
    detail->setAlignment(Qt::AlignCenter);
    // Equal stretches above and below hold the two labels in the vertical middle.
    layout->addStretch(1);
    layout->addWidget(title);
    layout->addWidget(detail);
    layout->addStretch(1);
}

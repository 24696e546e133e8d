#pragma once

#include <QWidget>

// The page for a location that matches no route.
class NotFoundPage : public QWidget {
    Q_OBJECT
public:
    explicit NotFoundPage(const QString& location, QWidget* parent = nullptr);
};

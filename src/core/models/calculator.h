#pragma once

#include <QList>
#include <QString>

#include <memory>

// One built-in calculator definition.
struct Calculator {
    QString id;
};

using CalculatorPtr = std::shared_ptr<const Calculator>;
using CalculatorList = QList<CalculatorPtr>;

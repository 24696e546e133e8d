#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

// Small conversions between the content records' Qt texts and JSON values.
namespace content_json {

inline nlohmann::ordered_json text(const QString& value) {
    return value.toStdString();
}

inline nlohmann::ordered_json textList(const QStringList& values) {
    auto list = nlohmann::ordered_json::array();
    for (const auto& value : values) {
        list.push_back(value.toStdString());
    }
    return list;
}

} // namespace content_json

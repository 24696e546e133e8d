#pragma once

#include "core/models/content_bundle.h"
#include "core/models/message_exception.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

// Raised for a bundle that breaks a rule of the format; the message names the place by its
// dotted JSON path ("[]" for an element of a list). No partial bundle is ever returned.
class ContentBundleParseException : public MessageException {
public:
    explicit ContentBundleParseException(QString message)
        : MessageException("ContentBundleParseException", std::move(message)) {}
};

// Turns one decoded content bundle (schema version 1) into a ContentBundle. Strict: the first
// fault stops the parse with a ContentBundleParseException, and the order of the checks fixes
// which message a bundle with several faults gets. Stateless.
class ContentBundleParser {
public:
    ContentBundleParser() = delete;

    // Item, checklist-item, wizard-node and linked-drug ids are at most this long.
    static constexpr int maxIdLength = 128;

    // `map` is the decoded bundle object. With `validateLinks` the finished bundle's internal
    // links must resolve against the built-in catalog and the bundle itself
    // (ContentLinkValidationException otherwise).
    static ContentBundle parseMap(const nlohmann::ordered_json& map, bool validateLinks = true);
    // The same; the translations are moved out of `map` instead of copied.
    static ContentBundle parseMap(nlohmann::ordered_json&& map, bool validateLinks = true);
    // parseMap(std::move(map), false) in two steps, for a caller that reads `map` elsewhere
    // meanwhile: every check made and every item read with `map` left as it is, the bundle
    // without its translations; then the translations taken over from `map` by
    // withTranslations, which gives the bundle parseMap would have given.
    static ContentBundle parseMapLeavingTranslations(const nlohmann::ordered_json& map);
    static ContentBundle withTranslations(const ContentBundle& parsed,
                                          nlohmann::ordered_json&& map);

    // Decodes UTF-8 JSON text and parses it with link validation. Text that is not JSON raises
    // the reader's JsonFormatException unchanged; a root that is not an object fails with
    // "Bundle root must be an object.".
    static ContentBundle parseJson(const QByteArray& utf8);

    // Accent colours (ARGB) chosen from a category.
    static quint32 flowchartAccentColor(const QString& category);
    static quint32 assistantAccentColor(const QString& category);
};

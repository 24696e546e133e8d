/*
 * Checks the text form that a caught error takes when it is embedded in a result. A table pairs a
 * callable that throws with the text expected for it; each row is raised in turn and its text is
 * taken inside a catch-all handler, so a thrown value that is no exception class is covered too. A
 * last step sends a real parse failure through the overload that receives the caught error itself
 * and pins just the prefix, which leaves the wording after it free.
 */
#include "core/models/content_manifest.h"
#include "core/models/format_errors.h"
#include "core/services/content_bundle_parser.h"
#include "core/services/content_link_validator.h"
#include "core/services/json_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace core_format_errors_test {

// Result texts embed caught errors in one form whatever raised them.
TEST(ExceptionText, EveryKindOfErrorHasOneTextForm) {
    struct Row {
        const char* name;
        std::function<void()> raise;
        const char* text;
    };
    const Row rows[] = {
        {"a format error", [] { throw FormatException(QStringLiteral("Bad address.")); },
         "FormatException: Bad address."},
        {"the JSON reader's error is a format error",
         [] { throw JsonFormatException(QStringLiteral("Unexpected end at 7.")); },
         "FormatException: Unexpected end at 7."},
        {"an argument error",
         [] {
             throw ArgumentError(QStringLiteral("chunkKey"), QStringLiteral("Bad Key"),
                                 QStringLiteral("Must match [a-z0-9_]+"));
         },
         "ArgumentError (chunkKey): Must match [a-z0-9_]+"},
        {"a bundle that does not parse",
         [] { throw ContentBundleParseException(QStringLiteral("Missing string at \"x\".")); },
         "ContentBundleParseException: Missing string at \"x\"."},
        {"links that do not resolve",
         [] { throw ContentLinkValidationException(QStringLiteral("a\nb")); },
         "ContentLinkValidationException: a\nb"},
        {"a manifest that breaks a rule",
         [] { throw ContentManifestParseException(QStringLiteral("No chunks.")); },
         "ContentManifestParseException: No chunks."},
        {"any other standard error", [] { throw std::runtime_error("disk gone"); }, "disk gone"},
        {"something that is no standard error", [] { throw 42; }, "Unknown error"},
    };
    for (const Row& row : rows) {
        // Stays empty when raise() returns without throwing. No row expects an empty text, so such
        // a row fails in the comparison below.
        QString text;
        try {
            row.raise();
        } catch (...) {
            // The call takes no argument and has just the exception being handled to go by, so it
            // must stay inside this handler.
            text = currentExceptionText();
        }
        EXPECT_EQ(text.toStdString(), row.text) << row.name;
    }
    // The JSON reader's own text of a real fault.
    try {
        json_reader::parse("{\"a\":");
        ADD_FAILURE() << "no error";
    } catch (const std::exception& error) {
        EXPECT_TRUE(exceptionText(error).startsWith(QStringLiteral("FormatException: ")))
            << exceptionText(error).toStdString();
    }
}

} // namespace core_format_errors_test

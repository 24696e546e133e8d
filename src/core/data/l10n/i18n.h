#pragma once

#include "core/data/l10n/text_tree.h"

#include <QString>

#include <optional>

// Text lookups by dotted key in the built-in tables, with the translations delivered by the
// content catalog laid over them. The caller always passes the language code: "en" reads the
// English table, "de" the German one, every other code the Turkish one.
namespace i18n {

// The text under the key; the key itself when it is missing or names a table. A backslash
// followed by "n" in the text becomes a line break.
QString t(const QString& key, const QString& lang);

// Like t, but nothing when the key is missing.
std::optional<QString> tSilent(const QString& key, const QString& lang);

// For content whose Turkish text is stored inline: the inline text for "tr" or when the key is
// missing, else the translation.
QString tFallback(const QString& key, const QString& inlineText, const QString& lang);
QString tFallbackQuiet(const QString& key, const QString& inlineText, const QString& lang);
QString tFallbackPlain(const QString& key, const QString& inlineText, const QString& lang);

// The text with every inline link "[label](type:target)" reduced to its label.
QString plainText(const QString& text);

// Calculator texts under "calcs.<id>.".
QString calcTitle(const QString& calculatorId, const QString& lang);
QString calcShort(const QString& calculatorId, const QString& lang);
QString calcDesc(const QString& calculatorId, const QString& lang);
// The extended description, or the key text "calcs.<id>.ext_desc" when there is none.
QString calcExtDesc(const QString& calculatorId, const QString& lang);
// The label of a calculator input: its own, the shared "ui." one, another calculator's, the
// Turkish one, else the key text "calcs.<id>.fields.<field>".
QString fieldLabel(const QString& calculatorId, const QString& field, const QString& lang);
// The label of one option of a select input, by the option value's text form ("1" for 1);
// the text form itself when no calculator labels it.
QString optLabel(const QString& calculatorId, const QString& field, const QString& valueText,
                 const QString& lang);

// Installs the translations of the current content catalog (language code -> nested table)
// and drops every merged table built from the previous one.
void setRemoteLocalizationOverlay(TextNodePtr overlay);
// The overlay installed now (the empty table when there is none).
TextNodePtr remoteLocalizationOverlay();

// The table the lookups walk for a language: the built-in table, merged with the overlay entry
// of that exact code when it is a non-empty table.
TextNodePtr langMap(const QString& lang);

// The table the lookups would walk for a language if `overlay` (language code -> table) were
// the installed overlay. Leaves the installed overlay and its merged tables alone, so it may run
// on any thread.
TextNodePtr langMapWith(const TextNodePtr& overlay, const QString& lang);

// The node a dotted key names in `table`, or null when a part is missing or the walk meets a
// node that is not a table.
TextNodePtr nodeAt(const TextNodePtr& table, QStringView key);

// The text of a node as the lookups give it (a backslash followed by "n" becomes a line
// break); nothing for a null node or one that is not a text.
std::optional<QString> textOf(const TextNodePtr& node);

// base with overlay merged in recursively: tables merge, anything else is replaced by the
// overlay's value; existing keys keep their place, new keys are added at the end.
TextNodePtr deepMerge(const TextNodePtr& base, const TextNodePtr& overlay);

} // namespace i18n

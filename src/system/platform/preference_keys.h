#pragma once

#include <QString>

// Every key the application keeps in its preference store, with the form of its value. Users'
// files carry these names and forms from one version to the next: never rename a key or
// change its form; a new form takes a new key.
namespace preference_keys {

// --- Settings ---

// The interface language: the text "tr", "en" or "de"; Turkish when absent.
inline const QString language = QStringLiteral("lang");
// The theme: the text "dark" or "light"; light unless exactly "dark".
inline const QString theme = QStringLiteral("theme");
// The favourite calculator ids in the order they were added: a text list.
inline const QString favorites = QStringLiteral("favorites");
// The market-products switch: a boolean; on when absent.
inline const QString marketProductsEnabled = QStringLiteral("market_products.enabled");

// --- The assistant's history ---

// The saved questions and answers: a JSON text of format version 1.
inline const QString aiHistory = QStringLiteral("ai_history.entries.v1");

// --- The content cache ---

// One text per cached chunk: this prefix, the chunk key, ".", its checksum.
inline const QString contentChunkPrefix = QStringLiteral("remote_content.chunk.");
// One manifest text per snapshot: this prefix and the snapshot id.
inline const QString contentManifestSnapshotPrefix =
    QStringLiteral("remote_content.manifest_snapshot.");
// The manifest text of the versions before snapshots.
inline const QString contentLegacyManifest = QStringLiteral("remote_content.manifest");
// The id of the current manifest snapshot: a text.
inline const QString contentManifestPointer = QStringLiteral("remote_content.manifest_pointer");
// The whole bundle of the versions before chunks: a JSON text.
inline const QString contentBundle = QStringLiteral("remote_content.bundle_json");
// The installed optional (market catalogue) chunk set: its entries' "key.checksum" names in key
// order, joined by ","; an empty text when none is installed. Caches of the versions before it
// have no such key: their optional chunks are the key.checksum entries found.
inline const QString contentOptionalSet = QStringLiteral("remote_content.optional_set");
// What the commit of that set recorded: a JSON object with "verified_at" (when every entry was
// checked against its checksum, an ISO 8601 text) and "sizes" ("key.checksum" -> the entry's
// UTF-8 size). Written in the same step as the set; caches without it have the set alone.
inline const QString contentOptionalRecord = QStringLiteral("remote_content.optional_record");
// The cached content's version: a text.
inline const QString contentVersion = QStringLiteral("remote_content.content_version");
// The last check of the back end and the last update: ISO 8601 texts.
inline const QString contentLastCheckedAt = QStringLiteral("remote_content.last_checked_at");
inline const QString contentLastUpdatedAt = QStringLiteral("remote_content.last_updated_at");

} // namespace preference_keys

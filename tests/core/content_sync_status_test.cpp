/*
 * Checks the sync status as a plain value: what a fresh one holds, what copyWith changes, and how
 * a result pairs it with a catalog. The error codes are checked against a table that fixes their
 * numbers, names, message keys and printed form together. Absent facts are empty optionals, so the
 * tests ask for presence as well as for values.
 */
#include "core/models/content_sync_status.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace core_content_sync_status_test {

TEST(ContentSyncStatus, StartsWithNothingKnown) {
    const ContentSyncStatus status;
    EXPECT_FALSE(status.hasCache());
    EXPECT_FALSE(status.newContentAvailable());
    EXPECT_FALSE(status.lastCheckedAt() || status.lastUpdatedAt() || status.contentVersion() ||
                 status.lastError() || status.errorCode() || status.nextCheckAt());
}

TEST(ContentSyncStatus, CopyWithReplacesOnlyTheNextCheck) {
    const QDateTime checked(QDate(2024, 5, 1), QTime(8, 0), QTimeZone::utc());
    const QDateTime next = checked.addSecs(6 * 3600);
    // The arguments are positional. The two empty optionals leave lastUpdatedAt and nextCheckAt
    // unset; the other six fields get a value other than the default, so one lost in copying would
    // show.
    const ContentSyncStatus failed(true, checked, std::nullopt, QStringLiteral("v3"),
                                   QStringLiteral("Remote content manifest rejected: x"),
                                   ContentSyncErrorCode::manifestError, std::nullopt, true);
    const ContentSyncStatus copy = failed.copyWith(next);
    EXPECT_EQ(copy.nextCheckAt(), next);
    EXPECT_EQ(copy.lastError(), failed.lastError());
    EXPECT_EQ(copy.errorCode(), ContentSyncErrorCode::manifestError);
    EXPECT_TRUE(copy.newContentAvailable());
    EXPECT_TRUE(copy.hasCache());
    EXPECT_EQ(copy.lastCheckedAt(), checked);
    EXPECT_EQ(copy.contentVersion(), QStringLiteral("v3"));
    // copyWith returns a new status, and the source keeps its empty next check.
    EXPECT_FALSE(failed.nextCheckAt().has_value());
    // An empty argument clears the time; it does not mean "keep the old one".
    EXPECT_FALSE(copy.copyWith(std::nullopt).nextCheckAt().has_value());
}

TEST(ContentSyncStatus, ErrorCodesKeepTheirOrderNamesAndKeys) {
    const std::pair<ContentSyncErrorCode, const char*> codes[] = {
        {ContentSyncErrorCode::fetchFailed, "fetchFailed"},
        {ContentSyncErrorCode::noBundle, "noBundle"},
        {ContentSyncErrorCode::checksumMismatch, "checksumMismatch"},
        {ContentSyncErrorCode::parseError, "parseError"},
        {ContentSyncErrorCode::cacheError, "cacheError"},
        {ContentSyncErrorCode::manifestError, "manifestError"},
        {ContentSyncErrorCode::storeFailed, "storeFailed"},
    };
    // Runs along with the table, from fetchFailed at 0 to storeFailed at 6. Inserting or moving a
    // code shifts the numbers and fails here. A code added at the end of the enumeration goes
    // unnoticed until it gets a row.
    int position = 0;
    for (const auto& [code, name] : codes) {
        EXPECT_EQ(static_cast<int>(code), position++);
        EXPECT_EQ(content_sync_error::name(code), QString::fromLatin1(name));
        EXPECT_EQ(content_sync_error::messageKey(code),
                  QStringLiteral("ui.sync.error.") + QString::fromLatin1(name));
        EXPECT_EQ(content_sync_error::toString(code),
                  QStringLiteral("ContentSyncErrorCode.") + QString::fromLatin1(name));
    }
}

TEST(ContentSyncStatus, ResultPairsCatalogAndStatus) {
    // Second 0 of the epoch is a real time, so the optional counts as set.
    const ContentSyncResult result(ContentCatalog::bundled(),
                                   ContentSyncStatus().copyWith(QDateTime::fromSecsSinceEpoch(0)));
    EXPECT_TRUE(result.catalog().drugs().isEmpty());
    EXPECT_TRUE(result.status().nextCheckAt().has_value());
    EXPECT_FALSE(result.status().errorCode().has_value());
}

} // namespace core_content_sync_status_test

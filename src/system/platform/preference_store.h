#pragma once

#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The key-value preference store of the platform: texts, text lists and booleans under text
// keys. Values keep their kind: a text read as a list (or the other way round) gives no value.
// Writes return whether the value reached the backing store; a failed write leaves what was
// stored before untouched. Writes of one store take effect in the order they were asked for.
class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    virtual std::optional<QString> getString(const QString& key) const = 0;
    virtual std::optional<QStringList> getStringList(const QString& key) const = 0;
    virtual std::optional<bool> getBool(const QString& key) const = 0;
    virtual bool containsKey(const QString& key) const = 0;
    virtual QStringList keys() const = 0;

    virtual QCoro::Task<bool> setString(QString key, QString value) = 0;
    virtual QCoro::Task<bool> setStringList(QString key, QStringList value) = 0;
    virtual QCoro::Task<bool> setBool(QString key, bool value) = 0;
    virtual QCoro::Task<bool> remove(QString key) = 0;

    // Sets texts (a value) and removes keys (no value) in one write: either every change
    // reaches the backing store or none does. Changes that are already in place cost no write.
    virtual QCoro::Task<bool> writeStrings(QMap<QString, std::optional<QString>> changes) = 0;
};

using PreferenceStorePtr = std::shared_ptr<PreferenceStore>;

struct PreferenceStoreOptions {
    // How long a write waits for another process that holds the file's lock before it fails.
    int lockTimeoutMs = 3000;
};

// The preference store backed by an INI file at `path`, in the form QSettings reads and writes
// (values QSettings wrote that this store does not use are kept as they were). A file that
// cannot be read or parsed gives an empty store that still works; the first write moves that
// file aside (path + ".unreadable") and replaces it.
//
// Every write merges into what the file holds at that moment (another instance or process may
// have written it), under the lock file path + ".lock" that QSettings uses too, and replaces
// the file in one step only after every byte of the new file has reached the disk: a full disk
// or an unwritable folder fails the write and leaves the file as it was.
QCoro::Task<PreferenceStorePtr> openPreferenceStore(QString path,
                                                    PreferenceStoreOptions options = {});

// The application's preference file in the user's application data directory.
QString defaultPreferenceStorePath();

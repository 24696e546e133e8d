#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The key-value preference store of the platform: texts, text lists and booleans under text
// keys. Values keep their kind: a text read as a list (or the other way round) gives no value.
// Writes return whether the value reached the backing store; a failed write leaves what was
// stored before untouched.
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
};

using PreferenceStorePtr = std::shared_ptr<PreferenceStore>;

// The preference store backed by an INI file at `path` (QSettings). A file that cannot be read
// or parsed gives an empty store that still works; writes then replace the file atomically.
QCoro::Task<PreferenceStorePtr> openPreferenceStore(QString path);

// The application's preference file in the user's application data directory.
QString defaultPreferenceStorePath();

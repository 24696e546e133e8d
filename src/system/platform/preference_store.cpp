#include "system/platform/preference_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>

namespace {

// Every value is stored as a text that starts with its kind, so that QSettings' own guesses
// (a one-element list read back as a text, an empty list read back as nothing) never apply.
const QString textTag = QStringLiteral("s:");
const QString listTag = QStringLiteral("l:");
const QString boolTag = QStringLiteral("b:");
const QString trueText = QStringLiteral("b:true");
const QString falseText = QStringLiteral("b:false");

// QSettings reads "/" and "\" in a key as group separators; those and "%" are escaped so that
// any key comes back as it was given.
QString toSettingsKey(const QString& key) {
    QString out;
    out.reserve(key.size());
    for (const QChar c : key) {
        if (c == u'%') {
            out += QStringLiteral("%25");
        } else if (c == u'/') {
            out += QStringLiteral("%2F");
        } else if (c == u'\\') {
            out += QStringLiteral("%5C");
        } else {
            out += c;
        }
    }
    return out;
}

QString fromSettingsKey(const QString& key) {
    QString out;
    out.reserve(key.size());
    for (qsizetype i = 0; i < key.size(); ++i) {
        const QStringView rest = QStringView(key).mid(i);
        if (rest.startsWith(u"%25")) {
            out += u'%';
            i += 2;
        } else if (rest.startsWith(u"%2F")) {
            out += u'/';
            i += 2;
        } else if (rest.startsWith(u"%5C")) {
            out += u'\\';
            i += 2;
        } else {
            out += key[i];
        }
    }
    return out;
}

QString encodeList(const QStringList& list) {
    const QByteArray json =
        QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact);
    return listTag + QString::fromUtf8(json);
}

std::optional<QStringList> decodeList(QStringView encoded) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(encoded.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) {
        return std::nullopt;
    }
    QStringList list;
    const QJsonArray array = doc.array();
    list.reserve(array.size());
    for (const QJsonValue& item : array) {
        if (!item.isString()) {
            return std::nullopt;
        }
        list.append(item.toString());
    }
    return list;
}

bool isStrictUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString ignored = decoder.decode(bytes);
    return !decoder.hasError();
}

// The raw values of one INI file, keyed by QSettings key. Values written by someone else are
// kept as they are, whatever their type, so that rewriting the file loses none of them.
using RawValues = QHash<QString, QVariant>;

void putAll(QSettings& settings, const RawValues& values) {
    settings.clear();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        settings.setValue(it.key(), it.value());
    }
}

class IniPreferenceStore final : public PreferenceStore {
public:
    explicit IniPreferenceStore(QString path) : m_path(std::move(path)) { load(); }

    std::optional<QString> getString(const QString& key) const override {
        const std::optional<QString> raw = rawText(key);
        if (!raw || !raw->startsWith(textTag)) {
            return std::nullopt;
        }
        return raw->mid(textTag.size());
    }

    std::optional<QStringList> getStringList(const QString& key) const override {
        const std::optional<QString> raw = rawText(key);
        if (!raw || !raw->startsWith(listTag)) {
            return std::nullopt;
        }
        return decodeList(QStringView(*raw).mid(listTag.size()));
    }

    std::optional<bool> getBool(const QString& key) const override {
        const std::optional<QString> raw = rawText(key);
        if (raw == trueText) {
            return true;
        }
        if (raw == falseText) {
            return false;
        }
        return std::nullopt;
    }

    bool containsKey(const QString& key) const override {
        return !key.isEmpty() && m_values.contains(toSettingsKey(key));
    }

    QStringList keys() const override {
        QStringList out;
        out.reserve(m_values.size());
        for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
            out.append(fromSettingsKey(it.key()));
        }
        out.sort();
        return out;
    }

    QCoro::Task<bool> setString(QString key, QString value) override {
        co_return put(key, textTag + value);
    }

    QCoro::Task<bool> setStringList(QString key, QStringList value) override {
        co_return put(key, encodeList(value));
    }

    QCoro::Task<bool> setBool(QString key, bool value) override {
        co_return put(key, value ? trueText : falseText);
    }

    QCoro::Task<bool> remove(QString key) override {
        if (key.isEmpty()) {
            co_return false;
        }
        const QString settingsKey = toSettingsKey(key);
        co_return !m_values.contains(settingsKey) || commit(settingsKey, std::nullopt);
    }

private:
    std::optional<QString> rawText(const QString& key) const {
        if (key.isEmpty()) {
            return std::nullopt;
        }
        const auto it = m_values.constFind(toSettingsKey(key));
        if (it == m_values.cend() || it->typeId() != QMetaType::QString) {
            return std::nullopt;
        }
        return it->toString();
    }

    bool put(const QString& key, const QString& encoded) {
        return !key.isEmpty() && commit(toSettingsKey(key), QVariant(encoded));
    }

    // Reads the file. A file that exists but cannot be read whole, is not UTF-8 or does not
    // parse leaves the store empty and marks the file to be kept aside before it is replaced.
    void load() {
        const QFileInfo info(m_path);
        if (!info.exists()) {
            return;
        }
        QFile file(m_path);
        if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
            m_keepAsideFirst = true;
            return;
        }
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError || !isStrictUtf8(bytes)) {
            m_keepAsideFirst = true;
            return;
        }
        file.close();

        // Keeps the parsed file in QSettings' per-process cache, so that writes need not parse
        // it again.
        m_cacheHolder = std::make_unique<QSettings>(m_path, QSettings::IniFormat);
        const QStringList settingsKeys = m_cacheHolder->allKeys(); // parsing happens here
        if (m_cacheHolder->status() != QSettings::NoError) {
            m_cacheHolder.reset();
            m_keepAsideFirst = true;
            return;
        }
        for (const QString& settingsKey : settingsKeys) {
            m_values.insert(settingsKey, m_cacheHolder->value(settingsKey));
        }
    }

    // Moves an unreadable file to the first free name of path + ".unreadable" (then ".2",
    // ".3", ...), so that writing the new file loses nothing of it.
    bool keepUnreadableFileAside() {
        if (!QFileInfo(m_path).exists() && !QFileInfo(m_path).isSymLink()) {
            return true;
        }
        QString target = m_path + QStringLiteral(".unreadable");
        for (int n = 2; QFileInfo(target).exists() || QFileInfo(target).isSymLink(); ++n) {
            target = m_path + QStringLiteral(".unreadable.") + QString::number(n);
        }
        return QFile::rename(m_path, target);
    }

    // Sets (or, without a value, removes) one key in the file and then in memory. On failure
    // the file and the values held in memory stay as they were.
    bool commit(const QString& settingsKey, const std::optional<QVariant>& value) {
        if (!QDir().mkpath(QFileInfo(m_path).absolutePath())) {
            return false;
        }
        RawValues next = m_values;
        if (value) {
            next.insert(settingsKey, *value);
        } else {
            next.remove(settingsKey);
        }
        if (!m_keepAsideFirst) {
            // A fresh QSettings per write: its status is sticky, so an old failure must not
            // mark this write. The write merges into what the file holds now.
            QSettings settings(m_path, QSettings::IniFormat);
            const bool had = settings.contains(settingsKey); // reads the file if it changed
            if (settings.status() == QSettings::NoError) {
                const QVariant old = settings.value(settingsKey);
                apply(settings, settingsKey, value);
                settings.sync();
                if (settings.status() == QSettings::NoError) {
                    m_values = std::move(next);
                    keepFileCached();
                    return true;
                }
                // QSettings shares its in-memory copy of the file between instances; put back
                // what the file holds so that no later write carries the failed value along.
                apply(settings, settingsKey, had ? std::optional<QVariant>(old) : std::nullopt);
                return false;
            }
            m_keepAsideFirst = true; // the file went bad since it was read
        }
        if (!keepUnreadableFileAside()) {
            return false;
        }
        m_keepAsideFirst = false;
        // The file is gone now; what the store holds becomes its whole content.
        m_cacheHolder.reset();
        QSettings settings(m_path, QSettings::IniFormat);
        putAll(settings, next);
        settings.sync();
        if (settings.status() != QSettings::NoError) {
            putAll(settings, m_values);
            return false;
        }
        m_values = std::move(next);
        keepFileCached();
        return true;
    }

    static void apply(QSettings& settings, const QString& settingsKey,
                      const std::optional<QVariant>& value) {
        if (value) {
            settings.setValue(settingsKey, *value);
        } else {
            settings.remove(settingsKey);
        }
    }

    void keepFileCached() {
        if (!m_cacheHolder) {
            m_cacheHolder = std::make_unique<QSettings>(m_path, QSettings::IniFormat);
        }
    }

    QString m_path;
    RawValues m_values;
    bool m_keepAsideFirst = false;
    std::unique_ptr<QSettings> m_cacheHolder;
};

} // namespace

QCoro::Task<PreferenceStorePtr> openPreferenceStore(QString path) {
    co_return std::make_shared<IniPreferenceStore>(std::move(path));
}

QString defaultPreferenceStorePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/preferences.ini");
}

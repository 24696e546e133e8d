#include "system/platform/preference_store.h"

#include "system/platform/atomic_file.h"
#include "system/platform/fifo_lock.h"

#include <QCoro/QCoroTimer>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLockFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QtDebug>

#include <algorithm>
#include <chrono>

namespace {

// Every value is stored as a text that starts with its kind, so that the INI form's own
// guesses (a text with commas read back as a list, an empty list read back as nothing) never
// apply.
const QString textTag = QStringLiteral("s:");
const QString listTag = QStringLiteral("l:");
const QString trueText = QStringLiteral("b:true");
const QString falseText = QStringLiteral("b:false");

// "/" and "\" in an INI key are group separators; those and "%" are escaped so that any key
// comes back as it was given. The result is the key as the INI form holds it (before the INI
// form's own escaping).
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

// ---------------------------------------------------------------------------------------------
// The INI form, as QSettings reads and writes it.
//
// Lines are "key=value" below a "[General]" header; other sections hold grouped keys, which
// this store never writes. Keys escape "/" as "\", other characters outside [A-Za-z0-9_.-] as
// %XX or %UXXXX. A value is a text, or a list when it holds commas outside double quotes, or a
// typed value when it begins with "@"; backslash escapes work inside and outside quotes, and
// an unquoted ";" starts a comment.

// One value under [General]: a plain text, which the store reads, or a value of another kind
// written by someone else, kept as its original line.
struct IniValue {
    std::optional<QString> text;
    QByteArray rawLine;

    bool operator==(const IniValue&) const = default;
};

struct IniFile {
    QMap<QString, IniValue> general; // by INI key (unescaped)
    QList<QByteArray> otherSections; // each with its header line, as read

    bool operator==(const IniFile&) const = default;
};

bool isIniSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isIniSpecial(char c) {
    return c == '\n' || c == '\r' || c == '"' || c == ';' || c == '=' || c == '\\';
}

bool isHexDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return c - 'A' + 10;
}

// Finds the next logical line from `pos`: leading blanks and whole-line comments are skipped,
// a quoted part may hold line breaks and ";", a backslash joins the next line. Gives the line's
// start and length and the position of its first unquoted "=" (or -1).
bool readIniLine(const QByteArray& data, qsizetype& pos, qsizetype& lineStart, qsizetype& lineLen,
                 qsizetype& equalsPos) {
    const qsizetype size = data.size();
    bool inQuotes = false;
    equalsPos = -1;
    lineStart = pos;
    while (lineStart < size && isIniSpace(data.at(lineStart))) {
        ++lineStart;
    }
    qsizetype i = lineStart;
    bool ended = false;
    while (i < size && !ended) {
        char ch = data.at(i);
        while (!isIniSpecial(ch)) {
            if (++i == size) {
                ended = true;
                break;
            }
            ch = data.at(i);
        }
        if (ended) {
            break;
        }
        ++i;
        if (ch == '=') {
            if (!inQuotes && equalsPos == -1) {
                equalsPos = i - 1;
            }
        } else if (ch == '\n' || ch == '\r') {
            if (i == lineStart + 1) {
                ++lineStart;
            } else if (!inQuotes) {
                --i;
                ended = true;
            }
        } else if (ch == '\\') {
            if (i < size) {
                const char escaped = data.at(i++);
                if (i < size) {
                    const char next = data.at(i);
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n')) {
                        ++i;
                    }
                }
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else { // ';'
            if (i == lineStart + 1) {
                while (i < size && data.at(i) != '\n' && data.at(i) != '\r') {
                    ++i;
                }
                while (i < size && isIniSpace(data.at(i))) {
                    ++i;
                }
                lineStart = i;
            } else if (!inQuotes) {
                --i;
                ended = true;
            }
        }
    }
    pos = i;
    lineLen = i - lineStart;
    return lineLen > 0;
}

QString unescapeIniKey(QByteArrayView key) {
    const QString decoded = QString::fromUtf8(key);
    QString result;
    result.reserve(decoded.size());
    qsizetype i = 0;
    while (i < decoded.size()) {
        const char16_t ch = decoded.at(i).unicode();
        if (ch == u'\\') {
            result += u'/';
            ++i;
            continue;
        }
        if (ch != u'%' || i == decoded.size() - 1) {
            result += QChar(ch);
            ++i;
            continue;
        }
        qsizetype first = i + 1;
        int digits = 2;
        if (decoded.at(first) == u'U') {
            ++first;
            digits = 4;
        }
        bool ok = false;
        const ushort code = first + digits > decoded.size()
                                ? 0
                                : QStringView(decoded).sliced(first, digits).toUShort(&ok, 16);
        if (!ok) {
            result += u'%';
            ++i;
            continue;
        }
        result += QChar(code);
        i = first + digits;
    }
    return result;
}

void escapeIniKey(const QString& key, QByteArray& out) {
    static const char hex[] = "0123456789ABCDEF";
    for (const QChar qc : key) {
        const char16_t ch = qc.unicode();
        if (ch == u'/') {
            out += '\\';
        } else if ((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') ||
                   (ch >= u'0' && ch <= u'9') || ch == u'_' || ch == u'-' || ch == u'.') {
            out += static_cast<char>(ch);
        } else if (ch <= 0xFF) {
            out += '%';
            out += hex[ch / 16];
            out += hex[ch % 16];
        } else {
            out += "%U";
            out += hex[(ch >> 12) & 0xF];
            out += hex[(ch >> 8) & 0xF];
            out += hex[(ch >> 4) & 0xF];
            out += hex[ch & 0xF];
        }
    }
}

void chopTrailingBlanks(QString& text, qsizetype limit) {
    while (text.size() > limit && (text.back() == u' ' || text.back() == u'\t')) {
        text.chop(1);
    }
}

// Decodes a value as QSettings does. True when it is a list (then `list` holds it).
bool unescapeIniValue(QByteArrayView str, QString& text, QStringList& list) {
    const qsizetype size = str.size();
    bool isList = false;
    bool inQuotes = false;
    bool quoted = false;
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < size && (str.at(i) == ' ' || str.at(i) == '\t')) {
            ++i;
        }
    };
    skipBlanks();
    qsizetype chopLimit = text.size();
    // The value ended inside an escape: nothing more is trimmed.
    const auto endNow = [&] {
        if (isList) {
            list.append(text);
        }
        return isList;
    };
    // A numeric escape runs over every following digit of its base; the value ends the text
    // or goes on in the normal state.
    const auto numericEscape = [&](int base) -> bool {
        char16_t value = 0;
        if (base == 8) {
            value = static_cast<char16_t>(str.at(i - 1) - '0');
        }
        while (i < size) {
            const char c = str.at(i);
            const bool digit = base == 8 ? (c >= '0' && c <= '7') : isHexDigit(char16_t(c));
            if (!digit) {
                break;
            }
            value = static_cast<char16_t>(value * base + (base == 8 ? c - '0' : hexValue(c)));
            ++i;
        }
        text += QChar(value);
        return i < size;
    };
    while (i < size) {
        const char ch = str.at(i);
        if (ch == '\\') {
            ++i;
            if (i >= size) {
                return endNow();
            }
            const char code = str.at(i++);
            static const char named[][2] = {{'a', '\a'}, {'b', '\b'},  {'f', '\f'}, {'n', '\n'},
                                            {'r', '\r'}, {'t', '\t'},  {'v', '\v'}, {'"', '"'},
                                            {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
            bool done = false;
            for (const auto& pair : named) {
                if (code == pair[0]) {
                    text += QLatin1Char(pair[1]);
                    done = true;
                    break;
                }
            }
            if (!done && code == 'x') {
                if (i >= size) {
                    return endNow();
                }
                if (isHexDigit(char16_t(str.at(i)))) {
                    if (!numericEscape(16)) {
                        return endNow();
                    }
                }
            } else if (!done && code >= '0' && code <= '7') {
                if (!numericEscape(8)) {
                    return endNow();
                }
            } else if (!done && (code == '\n' || code == '\r')) {
                if (i < size) {
                    const char next = str.at(i);
                    if ((next == '\n' || next == '\r') && next != code) {
                        ++i;
                    }
                }
            }
            chopLimit = text.size();
        } else if (ch == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipBlanks();
                chopLimit = text.size();
            }
        } else if (ch == ',' && !inQuotes) {
            if (!quoted) {
                chopTrailingBlanks(text, chopLimit);
            }
            isList = true;
            list.append(text);
            text.clear();
            quoted = false;
            ++i;
            skipBlanks();
            chopLimit = 0;
        } else {
            qsizetype j = i + 1;
            while (j < size && str.at(j) != '\\' && str.at(j) != '"' && str.at(j) != ',') {
                ++j;
            }
            text += QString::fromUtf8(str.sliced(i, j - i));
            i = j;
        }
    }
    if (!quoted) {
        chopTrailingBlanks(text, chopLimit);
    }
    if (isList) {
        list.append(text);
    }
    return isList;
}

// Writes a text as one double-quoted value that QSettings reads back unchanged.
void escapeIniText(const QString& text, QByteArray& out) {
    out += '"';
    bool escapeNextHexDigit = false;
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (escapeNextHexDigit && isHexDigit(char16_t(byte))) {
            out += "\\x" + QByteArray::number(byte, 16);
            continue;
        }
        escapeNextHexDigit = false;
        switch (byte) {
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\v':
            out += "\\v";
            break;
        case '"':
        case '\\':
            out += '\\';
            out += c;
            break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                out += "\\x" + QByteArray::number(byte, 16);
                escapeNextHexDigit = true;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// Parses a whole file; no value when QSettings would report a format error.
std::optional<IniFile> parseIni(QByteArray data) {
    if (data.startsWith("\xef\xbb\xbf")) {
        data.remove(0, 3);
    }
    IniFile file;
    bool inGeneral = true;
    qsizetype otherStart = -1;
    qsizetype pos = 0;
    qsizetype lineStart = 0;
    qsizetype lineLen = 0;
    qsizetype equalsPos = -1;
    const auto closeOther = [&](qsizetype end) {
        if (otherStart >= 0) {
            QByteArray raw = data.mid(otherStart, end - otherStart);
            while (raw.endsWith('\n') || raw.endsWith('\r')) {
                raw.chop(1);
            }
            file.otherSections.append(raw + '\n');
            otherStart = -1;
        }
    };
    while (readIniLine(data, pos, lineStart, lineLen, equalsPos)) {
        const QByteArrayView line(data.constData() + lineStart, lineLen);
        if (line.front() == '[') {
            const qsizetype close = line.indexOf(']');
            if (close == -1) {
                return std::nullopt;
            }
            closeOther(lineStart);
            const QByteArray name = line.sliced(1, close - 1).toByteArray().trimmed();
            inGeneral = name.compare("general", Qt::CaseInsensitive) == 0;
            if (!inGeneral) {
                otherStart = lineStart;
            }
            continue;
        }
        if (equalsPos == -1) {
            return std::nullopt;
        }
        if (!inGeneral) {
            continue;
        }
        const qsizetype eq = equalsPos - lineStart;
        const QString key = unescapeIniKey(line.first(eq).toByteArray().trimmed());
        QString text;
        QStringList list;
        const bool isList = unescapeIniValue(line.sliced(eq + 1), text, list);
        IniValue value;
        if (isList || text.startsWith(u'@')) {
            value.rawLine = line.toByteArray();
        } else {
            value.text = std::move(text);
        }
        file.general.insert(key, std::move(value));
    }
    closeOther(data.size());
    return file;
}

QByteArray serializeIni(const IniFile& file) {
    QByteArray out;
    if (!file.general.isEmpty()) {
        out += "[General]\n";
        for (auto it = file.general.cbegin(); it != file.general.cend(); ++it) {
            if (it->text) {
                escapeIniKey(it.key(), out);
                out += '=';
                escapeIniText(*it->text, out);
            } else {
                out += it->rawLine;
            }
            out += '\n';
        }
    }
    for (const QByteArray& section : file.otherSections) {
        if (!out.isEmpty()) {
            out += '\n';
        }
        out += section;
    }
    return out;
}

QByteArray digest(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// ---------------------------------------------------------------------------------------------

// One change of a write: a value to set under an INI key, or none to remove the key.
using IniChanges = QMap<QString, std::optional<QString>>;

class IniPreferenceStore final : public PreferenceStore,
                                 public std::enable_shared_from_this<IniPreferenceStore> {
public:
    IniPreferenceStore(QString path, PreferenceStoreOptions options)
        : m_path(std::move(path)), m_options(options) {
        load();
    }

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
            if (!it.key().isEmpty()) {
                out.append(fromSettingsKey(it.key()));
            }
        }
        out.sort();
        return out;
    }

    QCoro::Task<bool> setString(QString key, QString value) override {
        return put(key, textTag + value);
    }

    QCoro::Task<bool> setStringList(QString key, QStringList value) override {
        return put(key, encodeList(value));
    }

    QCoro::Task<bool> setBool(QString key, bool value) override {
        return put(key, value ? trueText : falseText);
    }

    QCoro::Task<bool> remove(QString key) override {
        if (key.isEmpty()) {
            return failed();
        }
        return apply(shared_from_this(), IniChanges{{toSettingsKey(key), std::nullopt}});
    }

    QCoro::Task<bool> writeStrings(QMap<QString, std::optional<QString>> changes) override {
        IniChanges iniChanges;
        for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
            if (it.key().isEmpty()) {
                return failed();
            }
            iniChanges.insert(toSettingsKey(it.key()), it->has_value()
                                                           ? std::optional<QString>(textTag + **it)
                                                           : std::nullopt);
        }
        return apply(shared_from_this(), std::move(iniChanges));
    }

private:
    static QCoro::Task<bool> failed() { co_return false; }

    QCoro::Task<bool> put(const QString& key, const QString& encoded) {
        if (key.isEmpty()) {
            return failed();
        }
        return apply(shared_from_this(), IniChanges{{toSettingsKey(key), encoded}});
    }

    std::optional<QString> rawText(const QString& key) const {
        if (key.isEmpty()) {
            return std::nullopt;
        }
        const auto it = m_values.constFind(toSettingsKey(key));
        if (it == m_values.cend() || !it->text) {
            return std::nullopt;
        }
        return it->text;
    }

    enum class FileState { missing, unreadable, read };

    // The file's bytes. Unreadable: it exists but is no plain file, cannot be read whole or is
    // not UTF-8.
    FileState readBytes(QByteArray& bytes) const {
        bytes.clear();
        const QFileInfo info(m_path);
        if (!info.exists() && !info.isSymLink()) {
            return FileState::missing;
        }
        QFile file(m_path);
        if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
            return FileState::unreadable;
        }
        bytes = file.readAll();
        if (file.error() != QFileDevice::NoError || !isStrictUtf8(bytes)) {
            return FileState::unreadable;
        }
        return FileState::read;
    }

    // The file as it is now; no value when it cannot be read or parsed. Parsing is skipped
    // when the bytes are those this store last read or wrote.
    std::optional<IniFile> currentFile(QByteArray& bytes) const {
        switch (readBytes(bytes)) {
        case FileState::missing:
            return IniFile();
        case FileState::unreadable:
            return std::nullopt;
        case FileState::read:
            break;
        }
        if (m_fileDigest && digest(bytes) == *m_fileDigest) {
            return m_file;
        }
        return parseIni(bytes);
    }

    void load() {
        QByteArray bytes;
        std::optional<IniFile> file = currentFile(bytes);
        if (!file) {
            return; // an empty store; the first write keeps the file aside
        }
        m_values = file->general;
        m_file = std::move(*file);
        m_fileDigest = digest(bytes);
    }

    // Moves an unreadable file to the first free name of path + ".unreadable" (then ".2",
    // ".3", ...), so that writing the new file loses nothing of it.
    bool keepUnreadableFileAside() const {
        if (!QFileInfo(m_path).exists() && !QFileInfo(m_path).isSymLink()) {
            return true;
        }
        QString target = m_path + QStringLiteral(".unreadable");
        for (int n = 2; QFileInfo(target).exists() || QFileInfo(target).isSymLink(); ++n) {
            target = m_path + QStringLiteral(".unreadable.") + QString::number(n);
        }
        return QFile::rename(m_path, target);
    }

    static void applyTo(QMap<QString, IniValue>& values, const IniChanges& changes) {
        for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
            if (*it) {
                values.insert(it.key(), IniValue{**it, {}});
            } else {
                values.remove(it.key());
            }
        }
    }

    // Writes in the order they were asked for, each under the file lock, which is held only
    // while the file is read, merged and replaced (nothing is awaited meanwhile).
    static QCoro::Task<bool> apply(std::shared_ptr<IniPreferenceStore> self, IniChanges changes) {
        co_await self->m_order.lock();
        FifoLockGuard order(self->m_order);

        if (!QDir().mkpath(QFileInfo(self->m_path).absolutePath())) {
            co_return false;
        }
        QLockFile fileLock(self->m_path + QStringLiteral(".lock"));
        QElapsedTimer waited;
        waited.start();
        while (!fileLock.tryLock(0)) {
            if (fileLock.error() != QLockFile::LockFailedError) {
                qWarning() << "Preference file lock cannot be taken:" << self->m_path;
                co_return false;
            }
            if (removeCrashedLock(fileLock, self->m_path + QStringLiteral(".lock"))) {
                continue;
            }
            const qint64 left = self->m_options.lockTimeoutMs - waited.elapsed();
            if (left <= 0) {
                qWarning() << "Preference file is locked by another process:" << self->m_path;
                co_return false;
            }
            const std::chrono::milliseconds pause(std::min<qint64>(left, 20));
            co_await QCoro::sleepFor(pause);
        }
        const bool ok = self->commitLocked(changes);
        fileLock.unlock();
        co_return ok;
    }

    // A lock file is written with its holder in the same step that creates it, so an empty one
    // older than a second is what a process killed in between left behind. The toolkit would
    // honour it for 30 s, failing every write meanwhile; it is removed instead.
    static bool removeCrashedLock(QLockFile& lock, const QString& lockPath) {
        const QFileInfo info(lockPath);
        if (!info.exists() || info.size() != 0) {
            return false;
        }
        const QDateTime modified = info.lastModified().toUTC();
        if (qAbs(modified.msecsTo(QDateTime::currentDateTimeUtc())) < 1000) {
            return false;
        }
        return lock.removeStaleLockFile() || QFile::remove(lockPath);
    }

    bool commitLocked(const IniChanges& changes) {
        QByteArray bytes;
        std::optional<IniFile> base = currentFile(bytes);
        const bool keepAside = !base;
        if (keepAside) {
            // The file went bad (or was bad from the start): what this store holds becomes
            // its whole content, after the bad file is moved aside.
            base.emplace();
            base->general = m_values;
        }
        IniFile next = *base;
        applyTo(next.general, changes);
        if (!keepAside && next == *base) {
            applyTo(m_values, changes);
            m_file = std::move(next);
            m_fileDigest = digest(bytes);
            return true;
        }
        const QByteArray out = serializeIni(next);
        if (keepAside && !keepUnreadableFileAside()) {
            return false;
        }
        QString error;
        if (!atomic_file::write(m_path, out, &error)) {
            qWarning() << "Preference file not written:" << m_path << error;
            return false;
        }
        applyTo(m_values, changes);
        m_file = std::move(next);
        m_fileDigest = digest(out);
        return true;
    }

    QString m_path;
    PreferenceStoreOptions m_options;
    QMap<QString, IniValue> m_values; // what this store shows: as loaded, plus its own writes
    IniFile m_file;                   // the file as this store last read or wrote it
    std::optional<QByteArray> m_fileDigest;
    FifoLock m_order;
};

} // namespace

QCoro::Task<PreferenceStorePtr> openPreferenceStore(QString path, PreferenceStoreOptions options) {
    co_return std::make_shared<IniPreferenceStore>(std::move(path), options);
}

QString defaultPreferenceStorePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/preferences.ini");
}

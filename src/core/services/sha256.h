#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QCryptographicHash>
#include <QString>

#include <cstdint>
#include <optional>

// SHA-256, fed in pieces. On x86-64 processors with the SHA extensions the blocks are hashed by
// those instructions (several times faster than QCryptographicHash, which matters for the tens
// of megabytes of a content sync); elsewhere QCryptographicHash does the work. Both give the
// same digest.
class Sha256 {
public:
    Sha256();

    void addData(QByteArrayView data);
    // The 32-byte digest; the object is used up.
    QByteArray result();

    static QByteArray hash(QByteArrayView data);
    // The digest as 64 lower-case hexadecimal digits.
    static QString hex(QByteArrayView data);

    // Whether this processor's SHA instructions are used.
    static bool usesProcessorInstructions();

private:
    void finishNative(unsigned char digest[32]);

    bool m_native;
    std::uint32_t m_state[8];
    unsigned char m_buffer[64];
    std::size_t m_buffered = 0;
    std::uint64_t m_length = 0;
    std::optional<QCryptographicHash> m_fallback;
};

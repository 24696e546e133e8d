#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

// SHA-256 (FIPS 180-4), computed by OpenSSL's libcrypto. Every digest of the content goes
// through here: the chunk checksum, the legacy bundle's checksum and the snapshot id.
namespace sha256 {

// The digest fed piece by piece, so that a long text can be hashed as it is written.
class Hasher {
public:
    Hasher();
    ~Hasher();
    Hasher(const Hasher&) = delete;
    Hasher& operator=(const Hasher&) = delete;

    void add(QByteArrayView bytes);
    // The 64 lower-case hexadecimal digits of the digest of everything added; ends the hasher.
    QString finishHex();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The 64 lower-case hexadecimal digits of the digest of the bytes.
QString hex(QByteArrayView bytes);

} // namespace sha256

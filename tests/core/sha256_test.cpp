/*
 * Checks the SHA-256 class against fixed digests and against Qt's own implementation. The first
 * test compares the hex form, the second the raw digest, both in one call and through an object
 * fed in pieces, since the split must not change the result.
 */
#include "core/services/sha256.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <gtest/gtest.h>

TEST(Sha256, KnownDigests) {
    struct Row {
        QByteArray input;
        const char* digest;
    };
    // The 56-byte row matters: with the padding byte and the 8-byte length it needs 65 bytes, one
    // more than a block, so padding spills into a second block.
    const Row rows[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {QByteArray(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Sha256::hex(row.input).toStdString(), row.digest) << row.input.size();
    }
}

// Every length around the block and padding boundaries, fed whole and in random pieces, gives
// the digest QCryptographicHash gives.
TEST(Sha256, AgreesWithQtForEveryLengthAndEverySplit) {
    QRandomGenerator random(20240601);
    for (int length = 0; length < 300; ++length) {
        QByteArray data(length, Qt::Uninitialized);
        for (char& byte : data) {
            byte = static_cast<char>(random.bounded(256));
        }
        const QByteArray expected = QCryptographicHash::hash(data, QCryptographicHash::Sha256);
        EXPECT_EQ(Sha256::hash(data), expected) << length;
        Sha256 pieces;
        for (qsizetype at = 0; at < data.size();) {
            // Takes 1 to 79 bytes, so pieces fall below and above the 64-byte block. Length 0
            // skips the loop and asks for a result without any data.
            const qsizetype take = std::min<qsizetype>(random.bounded(1, 80), data.size() - at);
            pieces.addData(QByteArrayView(data.constData() + at, take));
            at += take;
        }
        EXPECT_EQ(pieces.result(), expected) << length;
    }
    std::printf("processor SHA instructions: %s\n",
                Sha256::usesProcessorInstructions() ? "used" : "not available");
}

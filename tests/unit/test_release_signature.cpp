// Only a release signed with the key the program trusts passes; every other signature or key fails.
#include "update/ReleaseSignature.h"

#include <QFile>
#include <QTemporaryDir>

#include <sodium.h>

#include <gtest/gtest.h>

namespace {
// Makes a fresh libsodium Ed25519 key pair for each instance, so two instances give two unrelated
// keys for the wrong-key cases.
struct KeyPair
{
    QByteArray publicKey{crypto_sign_PUBLICKEYBYTES, '\0'};
    QByteArray secretKey{crypto_sign_SECRETKEYBYTES, '\0'};
    KeyPair()
    {
        // sodium_init returns 0, or 1 when it already ran, and must succeed before keys are made.
        EXPECT_GE(sodium_init(), 0);
        crypto_sign_keypair(reinterpret_cast<unsigned char *>(publicKey.data()), reinterpret_cast<unsigned char *>(secretKey.data()));
    }
    QByteArray sign(const QByteArray &data) const
    {
        // A detached signature is crypto_sign_BYTES (64) long, which is why the truncated and
        // extra-byte cases give 63 and 65 bytes.
        QByteArray signature(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(data.constData()), data.size(),
                             reinterpret_cast<const unsigned char *>(secretKey.constData()));
        return signature;
    }
};

// Writes the data to a file in the temporary directory and returns its full path; the QFile closes
// when it goes out of scope, so the bytes are on disk before verification.
QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &data)
{
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    return file.fileName();
}

TEST(ReleaseSignature, OnlyTheRightKeysSignatureOfTheWholeFilePasses)
{
    QTemporaryDir dir;
    const KeyPair makers;
    const KeyPair other;
    // A file of more than 100,000 bytes, all of which the signature covers, so changing its length
    // later must fail the check.
    const QByteArray release = QByteArray("PK\x03\x04 a program set ") + QByteArray(100000, 'p');
    const QString path = write(dir, QStringLiteral("hoardly.zip"), release);
    const QByteArray good = makers.sign(release);
    QByteArray flipped = good;
    // Flipping the lowest bit of byte 10 keeps the length right, so the case must fail as "not
    // signed" rather than "damaged".
    flipped[10] = char(flipped[10] ^ 1);

    struct Case
    {
        const char *name;
        QByteArray signature;
        QByteArray key;
        bool valid;
        // Text that the problem message must contain; an empty fragment matches any message, so
        // the good case checks only validity.
        const char *problemPart;
    };
    const QList<Case> cases = {
        {"good", good, makers.publicKey, true, ""},
        {"one bit changed", flipped, makers.publicKey, false, "not signed"},
        {"truncated", good.left(63), makers.publicKey, false, "damaged"},
        {"one byte too many", good + 'x', makers.publicKey, false, "damaged"},
        {"empty", QByteArray(), makers.publicKey, false, "damaged"},
        {"an error page instead", QByteArray("<html>404</html>").leftJustified(64, ' '), makers.publicKey, false, "not signed"},
        {"signed by another key", other.sign(release), makers.publicKey, false, "not signed"},
        {"checked with another key", good, other.publicKey, false, "not signed"},
        {"no key", good, QByteArray(), false, "no key"},
        {"all-zero signature", QByteArray(64, '\0'), makers.publicKey, false, "not signed"},
    };
    for (const Case &c : cases) {
        const SignatureCheck check = VerifyReleaseFile(path, c.signature, c.key);
        EXPECT_EQ(check.valid, c.valid) << c.name;
        EXPECT_TRUE(check.problem.contains(QLatin1String(c.problemPart))) << c.name << ": " << check.problem.toStdString();
    }

    // The file changed after signing: cut short, or one byte more.
    const QString cut = write(dir, QStringLiteral("cut.zip"), release.left(release.size() - 1));
    // The good signature must fail for the file one byte shorter or one byte longer, and a file
    // that does not exist is never valid.
    EXPECT_FALSE(VerifyReleaseFile(cut, good, makers.publicKey).valid);
    const QString longer = write(dir, QStringLiteral("longer.zip"), release + '\n');
    EXPECT_FALSE(VerifyReleaseFile(longer, good, makers.publicKey).valid);
    EXPECT_FALSE(VerifyReleaseFile(dir.filePath(QStringLiteral("missing.zip")), good, makers.publicKey).valid);
}

TEST(ReleaseSignature, KeysAreExactlySixtyFourHexDigits)
{
    // 64 hex digits decode to 32 key bytes; whitespace around them is trimmed and upper-case
    // digits are accepted.
    EXPECT_EQ(PublicKeyFromHex(QByteArray(64, 'a')).size(), 32);
    EXPECT_EQ(PublicKeyFromHex(" " + QByteArray(64, 'F') + "\n").size(), 32);
    // 63 or 66 digits, a non-hex digit, or no text at all each give an empty key.
    for (const QByteArray &bad : {QByteArray(63, 'a'), QByteArray(66, 'a'), QByteArray(64, 'g'), QByteArray()})
        EXPECT_TRUE(PublicKeyFromHex(bad).isEmpty()) << bad.toStdString();
    // The built-in key (or the test's) is usable.
    EXPECT_EQ(ReleasePublicKey().size(), 32);
}
}

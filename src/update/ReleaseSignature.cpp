/*
 * Checks a downloaded release against a detached Ed25519 signature with libsodium.
 * ReleasePublicKey turns the built-in hex key, or in test builds one from the environment, into
 * raw bytes through PublicKeyFromHex. VerifyReleaseFile checks the sizes of key and signature,
 * maps the file and verifies the signature over the whole content. Each refusal carries a sentence
 * for the user.
 */
#include "ReleaseSignature.h"

#include <QFile>

#include <sodium.h>

QByteArray PublicKeyFromHex(const QByteArray &hex)
{
    const QByteArray trimmed = hex.trimmed();
    // Every character is checked first because QByteArray::fromHex skips invalid characters
    // silently instead of failing.
    if (trimmed.size() != 2 * crypto_sign_PUBLICKEYBYTES)
        return {};
    for (const char c : trimmed)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return {};
    return QByteArray::fromHex(trimmed);
}

QByteArray ReleasePublicKey()
{
#ifdef HOARDLY_TEST_SEAMS
    if (qEnvironmentVariableIsSet("HOARDLY_TEST_UPDATE_KEY"))
        return PublicKeyFromHex(qgetenv("HOARDLY_TEST_UPDATE_KEY"));
#endif
    // An unusable key yields an empty array, which VerifyReleaseFile's size check turns into a
    // refusal.
    return PublicKeyFromHex(QByteArrayLiteral(HOARDLY_RELEASE_PUBLIC_KEY));
}

SignatureCheck VerifyReleaseFile(const QString &filePath, const QByteArray &signature, const QByteArray &publicKey)
{
    SignatureCheck check;
    // sodium_init may be called repeatedly; only a negative result means libsodium cannot be used.
    if (sodium_init() < 0) {
        check.problem = QStringLiteral("The signature check could not start.");
        return check;
    }
    if (publicKey.size() != crypto_sign_PUBLICKEYBYTES) {
        check.problem = QStringLiteral("This program has no key to check updates with.");
        return check;
    }
    if (signature.size() != crypto_sign_BYTES) {
        check.problem = QStringLiteral("The update's signature is damaged (%1 bytes instead of %2).")
                            .arg(signature.size())
                            .arg(crypto_sign_BYTES);
        return check;
    }
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        check.problem = QStringLiteral("The update could not be read: %1").arg(file.errorString());
        return check;
    }
    // Mapped rather than read: a program set of a few hundred megabytes costs no heap.
    const qint64 size = file.size();
    // An empty file cannot be mapped, so a string literal's address is used with size 0, and the
    // signature is checked against an empty message.
    const uchar *data = size > 0 ? file.map(0, size) : reinterpret_cast<const uchar *>("");
    if (!data) {
        check.problem = QStringLiteral("The update could not be read: %1").arg(file.errorString());
        return check;
    }
    // Returns 0 only on a match; the mapping stays valid until file is closed when the function
    // returns.
    check.valid = crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()), data,
                                              static_cast<unsigned long long>(size),
                                              reinterpret_cast<const unsigned char *>(publicKey.constData())) == 0;
    if (!check.valid)
        check.problem = QStringLiteral("The update is not signed by the makers of Hoardly.");
    return check;
}

#pragma once
#include <QByteArray>
#include <QString>

// Program updates are signed: beside each release file lies a detached Ed25519 signature (64 bytes) made
// with the makers' secret key. Only the public key is in the program.

// The public key updates are checked against (32 bytes): the one built in, or in builds with test seams
// the hex key in HOARDLY_TEST_UPDATE_KEY when that is set. Empty when none is usable.
QByteArray ReleasePublicKey();

// 64 hex digits -> 32 bytes; empty for anything else.
QByteArray PublicKeyFromHex(const QByteArray &hex);

struct SignatureCheck
{
    bool valid = false;
    QString problem; // not valid: why, as a sentence for the user
};

// Whether signature is publicKey's Ed25519 signature of the whole file. A signature that is not exactly
// 64 bytes, a key that is not 32 bytes, an unreadable file or a mismatch are all refusals.
SignatureCheck VerifyReleaseFile(const QString &filePath, const QByteArray &signature, const QByteArray &publicKey);

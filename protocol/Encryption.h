// Encrypted connections: when a connection is encrypted, what is decided about the server's
// certificate, and the words the user reads about it.
#pragma once

#include "platform/SocketTypes.h"

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslError>
#include <QString>
#include <QStringList>

// The file of the certificates the user chose to trust, beside the settings files.
inline const QString kPinsFile = QStringLiteral("Certificados.cfg");

// The standard port of IRC over TLS.
constexpr int kTlsPort = 6697;

// Where the client connects: the host, and whether the connection is encrypted.
struct ServerTarget {
    QString host;
    bool tls = false;
};

// The server value names the host, or "ircs://host" to ask for encryption; the connection is
// also encrypted when the port is the number 6697, however written. Blanks around both values are
// ignored.
ServerTarget TargetOf(const QString& server, const QString& port);

// The certificate's SHA-256 fingerprint as uppercase hexadecimal pairs joined by colons, the
// form that `openssl x509 -fingerprint -sha256` prints.
QByteArray Fingerprint(const QSslCertificate& certificate);

// The host names a certificate is made out to: its DNS names, else its common names.
QStringList CertificateNames(const QSslCertificate& certificate);

// What becomes of a connection once the server's certificate is known.
enum class CertificateVerdict {
    Go,             // verified, or the very certificate the user trusted for this server
    Ask,            // it does not verify and nothing is pinned: the user decides
    Changed,        // another certificate than the one pinned for this server: refused
    PinsUnreadable, // it does not verify and the pins cannot be read: refused
};

// What the pin file holds for the server, as far as the decision needs it.
struct PinLookup {
    bool readable = true;
    QByteArray pinned; // the pinned fingerprint; empty when none
};

CertificateVerdict JudgeCertificate(bool verified, const PinLookup& pins,
                                    const QByteArray& fingerprint);

// The question put when a certificate does not verify: why, in plain words, one sentence per
// reason, and the fingerprint.
QString TrustQuestionText(const QString& host, const QString& port,
                          const QList<QSslError>& errors, const QSslCertificate& certificate);
// The refusal of a certificate that is not the one pinned, with both fingerprints.
QString ChangedCertificateText(const QString& host, const QString& port,
                               const QByteArray& pinned, const QByteArray& presented);
// The refusal when the pin file cannot be read.
QString PinsUnreadableText(const QString& path);

// The status window's line about an encrypted connection: the protocol, and the host the
// certificate names, or that the user trusted the certificate.
QByteArray EncryptedNote(const TlsSession& session);

// When a connection is encrypted, and what the user is told and asked about the certificate.
#include "protocol/Encryption.h"

#include <QCryptographicHash>
#include <QSsl>
#include <algorithm>

namespace {

const QString kIrcsScheme = QStringLiteral("ircs://");

// A fingerprint compared without its colons and without regard to case.
QByteArray Bare(const QByteArray& fingerprint)
{
    // Only for comparing: "ab:cd" and "ABCD" both become "ABCD". The texts show fingerprints as
    // they were given.
    QByteArray bare = fingerprint.toUpper();
    bare.removeIf([](char c) { return c == ':'; });
    return bare;
}

// The sentence that tells one verification error, in plain words.
QString Reason(const QSslError& error, const QSslCertificate& certificate)
{
    // Several error codes share one sentence on purpose: TrustQuestionText drops the repeats, so
    // the user reads each reason once.
    switch (error.error()) {
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
        return QStringLiteral("Está firmado por el propio servidor: ninguna autoridad de "
                              "confianza lo avala.");
    case QSslError::CertificateExpired:
        // The day is taken in UTC, so it does not depend on this computer's time zone.
        return QStringLiteral("Caducó el %1.")
            .arg(certificate.expiryDate().toUTC().toString(QStringLiteral("dd/MM/yyyy")));
    case QSslError::CertificateNotYetValid:
        return QStringLiteral("Aún no es válido: lo será a partir del %1.")
            .arg(certificate.effectiveDate().toUTC().toString(QStringLiteral("dd/MM/yyyy")));
    case QSslError::HostNameMismatch: {
        // Naming the servers the certificate was made for lets the user see whose it is; a
        // certificate may carry no name at all.
        const QStringList names = CertificateNames(certificate);
        return names.isEmpty()
                   ? QStringLiteral("No está hecho para este servidor.")
                   : QStringLiteral("Es de otro servidor: %1.").arg(names.join(QStringLiteral(", ")));
    }
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::CertificateUntrusted:
    case QSslError::InvalidCaCertificate:
        return QStringLiteral("Lo firma una autoridad que este equipo no conoce.");
    default:
        // Any other error is told in Qt's own words.
        return QStringLiteral("No se puede comprobar: %1.").arg(error.errorString());
    }
}

QString ProtocolName(QSsl::SslProtocol protocol)
{
    switch (protocol) {
    case QSsl::TlsV1_2:
        return QStringLiteral("TLS 1.2");
    case QSsl::TlsV1_3:
        return QStringLiteral("TLS 1.3");
    // Any other protocol value is named without a version.
    default:
        return QStringLiteral("TLS");
    }
}

} // namespace

ServerTarget TargetOf(const QString& server, const QString& port)
{
    QString host = server.trimmed();
    const bool ircs = host.startsWith(kIrcsScheme, Qt::CaseInsensitive);
    // The scheme asks for encryption on any port; without it, only the TLS port does.
    if (ircs)
        host = host.sliced(kIrcsScheme.size()).trimmed();
    // The port as the socket reads it, a number: "06697" is the TLS port too.
    return {host, ircs || PortNumber(port) == kTlsPort};
}

QByteArray Fingerprint(const QSslCertificate& certificate)
{
    // The 32 bytes of a SHA-256 digest become 64 hexadecimal digits in pairs parted by colons, 95
    // characters in all, in capitals.
    return certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper();
}

QStringList CertificateNames(const QSslCertificate& certificate)
{
    // The common name is used only when the certificate lists no DNS names. The list is empty when
    // it has neither, so callers must allow for that.
    QStringList names = certificate.subjectAlternativeNames().values(QSsl::DnsEntry);
    if (names.isEmpty())
        names = certificate.subjectInfo(QSslCertificate::CommonName);
    return names;
}

CertificateVerdict JudgeCertificate(bool verified, const PinLookup& pins,
                                    const QByteArray& fingerprint)
{
    // A pinned fingerprint decides alone, before verification is considered: the same certificate
    // goes on even when it does not verify, and a different one is Changed even when it does.
    if (!pins.pinned.isEmpty())
        return Bare(pins.pinned) == Bare(fingerprint) ? CertificateVerdict::Go
                                                      : CertificateVerdict::Changed;
    // Comes before the test of readable, so unreadable pins do not stop a certificate that
    // verifies.
    if (verified)
        return CertificateVerdict::Go;
    // The user is asked only when the pins could be read. Otherwise an empty pin may just mean
    // that it was not found out, and a changed certificate would be put to the user as a new one.
    return pins.readable ? CertificateVerdict::Ask : CertificateVerdict::PinsUnreadable;
}

QString TrustQuestionText(const QString& host, const QString& port,
                          const QList<QSslError>& errors, const QSslCertificate& certificate)
{
    QStringList reasons;
    // Keeps the order of the errors. An unknown issuer often brings two of them, such as
    // UnableToGetLocalIssuerCertificate and UnableToVerifyFirstCertificate, which give the same
    // sentence and so one line.
    for (const QSslError& error : errors) {
        const QString reason = Reason(error, certificate);
        if (!reasons.contains(reason))
            reasons.append(reason);
    }
    // All four values go into one arg call, which fills the places in a single pass. With chained
    // calls, a "%4" inside a name taken from the certificate would be filled in as well.
    return QStringLiteral("No se puede confirmar que el certificado del servidor %1 (puerto %2) "
                          "sea auténtico:\n\n%3\n\nHuella SHA-256 del certificado:\n%4\n\n"
                          "Si confías en él, no se volverá a preguntar por este servidor mientras "
                          "presente el mismo certificado. Hasta que decidas no se envía nada.")
        .arg(host, port, reasons.join(QLatin1Char('\n')),
             QString::fromLatin1(Fingerprint(certificate)));
}

QString ChangedCertificateText(const QString& host, const QString& port,
                               const QByteArray& pinned, const QByteArray& presented)
{
    // Only the words: they say that nothing was sent and that the connection was cancelled, so the
    // caller must have seen to both. The two fingerprints are shown one above the other for
    // comparing.
    return QStringLiteral("El certificado del servidor %1 (puerto %2) ha cambiado: no es el que "
                          "decidiste aceptar. No se ha enviado nada y la conexión se ha "
                          "cancelado.\n\nHuella aceptada:\n%3\n\nHuella presentada ahora:\n%4\n\n"
                          "Si el cambio es legítimo, borra la línea de este servidor en el "
                          "archivo %5.")
        .arg(host, port, QString::fromLatin1(pinned), QString::fromLatin1(presented),
             kPinsFile);
}

QString PinsUnreadableText(const QString& path)
{
    // Told for PinsUnreadable. It too speaks of a connection already cancelled, which is up to the
    // caller.
    return QStringLiteral("El certificado del servidor no se puede comprobar, y no se puede "
                          "leer el archivo de certificados aceptados %1. La conexión se ha "
                          "cancelado.")
        .arg(path);
}

QByteArray EncryptedNote(const TlsSession& session)
{
    const QString names = CertificateNames(session.certificate).join(QStringLiteral(", "));
    // No errors means that the certificate verified. A session that has errors is taken to be one
    // whose certificate the user accepted, so this is meant for connections that were let through.
    const QString note =
        session.errors.isEmpty()
            ? QStringLiteral("***Conexión cifrada con %1; certificado comprobado de %2")
            : QStringLiteral("***Conexión cifrada con %1; certificado de %2 aceptado por ti");
    // Both values are filled in at once, so a percent sign in a certificate's name stays as it is.
    return note.arg(ProtocolName(session.protocol), names).toUtf8();
}

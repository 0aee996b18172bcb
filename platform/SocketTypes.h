// What the socket tells of a connection, for code that reads it without the socket itself: why
// a connection ended, what an encrypted one's handshake showed, and the port as it is used.
#pragma once

#include <QList>
#include <QSsl>
#include <QSslCertificate>
#include <QSslError>
#include <QString>
#include <optional>

// Why the last connection ended, or why it could not be made.
enum class SocketEnd {
    Closed,             // this side closed it (Close, or Connect starting a new one)
    HostNotFound,       // the server's name could not be looked up
    PortUnusable,       // the port is not a number from 1 to 65535
    Refused,            // nothing accepts connections at that address and port
    Unreachable,        // the attempt failed otherwise (no route, no answer)
    NotOpenYet,         // a string was sent before the connection was open
    ClosedByPeer,       // the server ended the connection
    Broken,             // the open connection failed, or a send found it failed
    TlsFailed,          // encryption could not be set up, or failed on the open connection
    CertificateRefused, // the server's certificate was not accepted
    ClosedWhileAsking,  // the server ended the connection while its certificate was in question
};

// What an encrypted connection's handshake showed: the server's certificate, what keeps it from
// verifying (nothing when it verifies), and the protocol agreed on.
struct TlsSession {
    QSslCertificate certificate;
    QList<QSslError> errors;
    QSsl::SslProtocol protocol = QSsl::UnknownProtocol;
};

// The port a port value names: a number from 1 to 65535, blanks around it ignored (so "06697" is
// 6697); nothing when it names none.
inline std::optional<quint16> PortNumber(const QString& port)
{
    bool ok = false;
    const uint number = port.trimmed().toUInt(&ok);
    if (!ok || number == 0 || number > 65535)
        return std::nullopt;
    return static_cast<quint16>(number);
}

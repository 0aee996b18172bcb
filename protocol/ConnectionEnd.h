// What the user is told when the connection ends without being asked to: the reason, in words,
// and the server's own farewell when it sent one.
#pragma once

#include "platform/SocketTypes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Remembers the text of the last ERROR line among the received chunks: the line with which a
// server says why it ends the connection. Lines may be cut anywhere between chunks.
class ServerFarewell {
public:
    void Feed(QByteArrayView chunk);
    // The text after "ERROR :" of the last such line; empty when none came.
    const QByteArray& Text() const { return text_; }
    // A new connection: nothing of the previous one is kept.
    void Reset();

private:
    void Consider(QByteArrayView line);

    QByteArray text_;
    QByteArray pending_;    // the start of a line not ended yet
    bool overlong_ = false; // the line not ended yet is too long to be a farewell
};

// How a connection ended.
struct ConnectionEnd {
    SocketEnd reason = SocketEnd::Closed;
    QByteArray serverError; // the server's last ERROR text; empty when none came
    QString host;
    QString port;
    QString tlsError; // the encryption error's own words, for TlsFailed
};

// The words of the box that tells the end, in Spanish; unsentLines is how many of the user's
// lines were still waiting to be sent (0 says nothing of them). Empty for a refused
// certificate: the user has just read about it in the box that asked or refused.
QString ConnectionEndText(const ConnectionEnd& end, int unsentLines);

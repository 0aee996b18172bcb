// The client's TCP socket component: asynchronous, driven by the event loop, single-threaded.
#pragma once

#include "platform/SocketTypes.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QTcpSocket;

// Events are delivered from the event loop, also from the nested loops of modal dialogs:
// OnDataAvailable while received bytes wait (raised again as long as some wait), OnSessionClosed
// once per connection, OnError instead of a failure when an operation meets a socket failure.
// OnSessionClosed also runs inside Close(), and inside SendStr() when it ends an attempt still
// connecting or finds the connection ended while no received bytes wait and no OnDataAvailable
// handler runs. Every byte received before the peer ended the connection is delivered before
// OnSessionClosed, whatever is sent meanwhile: what is sent then is dropped without an event.
class WSocket : public QObject {
    Q_OBJECT
public:
    explicit WSocket(QObject* parent = nullptr);
    ~WSocket() override;

    // Server host and port; blanks around them are ignored.
    QString Addr;
    QString Port;
    // Whether Connect opens an encrypted connection. Its certificate is verified against the
    // system's trusted authorities and the host name, with the toolkit's defaults.
    bool Tls = false;

    std::function<void()> OnDataAvailable;
    std::function<void()> OnSessionClosed;
    // Once the connection is open and lines may be sent: on an encrypted one, once its
    // certificate was accepted. From the event loop.
    std::function<void()> OnSessionConnected;
    std::function<void()> OnError;
    // On an encrypted connection, once the handshake is done and before anything is delivered
    // or can be sent, from the event loop: whether to go on. Without it, only a certificate
    // that verifies is accepted. A refused one ends the connection with CertificateRefused.
    std::function<bool(const TlsSession&)> OnCertificate;

    // Looks the host up at once (blocking), then starts connecting in the background.
    // A host that cannot be looked up or a port that cannot be used raises OnError here.
    void Connect();
    // Ends the connection; OnSessionClosed runs before returning if it was open or opening.
    void Close();
    // All the bytes received and not yet read; empty when none wait.
    QByteArray ReceiveStr();
    // Queues the whole string for sending; whether it was written, which it is only on an open
    // connection that the peer has not ended. An empty string sends nothing and counts as
    // written.
    bool SendStr(const QByteArray& data);

    bool IsOpen() const { return state_ == State::Connected; }
    // Whether a connection is being opened or is open.
    bool IsActive() const { return state_ != State::Closed; }
    // Why the last connection ended or failed; Closed while none has.
    SocketEnd EndReason() const { return endReason_; }
    // The encryption error's own words when the reason is TlsFailed.
    QString TlsError() const { return tlsError_; }

private:
    enum class State { Closed, Connecting, Connected };

    void TakeIncoming();
    void ScheduleDelivery();
    void Deliver();
    void DeliverData();

    bool Waiting() const;
    void RemoteEnded();
    void EndSession();
    void RetireSocket();
    void RaiseError();
    QTcpSocket* NewSocket(const QString& host);
    void DecideOnCertificate();
    // The connection is open: OnSessionConnected is raised from the event loop.
    void Opened();

    State state_ = State::Closed;
    QPointer<QTcpSocket> socket_;
    QByteArray incoming_;
    // What the socket held when the peer ended: delivered before the end is reported.
    QByteArray tail_;
    bool deliveryScheduled_ = false;
    bool endPending_ = false; // the peer ended; report it once the waiting bytes are delivered
    bool sending_ = false;
    int delivering_ = 0; // OnDataAvailable handlers running, nested ones included
    SocketEnd endReason_ = SocketEnd::Closed;
    QString tlsError_;
    QList<QSslError> sslErrors_; // what kept the server's certificate from verifying
    bool judging_ = false;       // OnCertificate runs: the user may be asked about the certificate
};

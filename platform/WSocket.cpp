// The client's TCP socket component on top of QTcpSocket.
#include "platform/WSocket.h"

#include <QElapsedTimer>
#include <QHostInfo>
#include <QMetaObject>
#include <QSslSocket>
#include <QTcpSocket>
#include <algorithm>
#include <optional>

#include <sys/ioctl.h>

#ifdef __linux__
#include <netinet/in.h>
#include <netinet/tcp.h>
#endif

namespace {

// The most received text one delivery hands over: about a hundred lines, so that the work each
// delivery starts (a window opened for every line, say) stays short.
constexpr qint64 kDeliveryBytes = 4 * 1024;
// How much the socket reads ahead of the deliveries, and how long one turn of the event loop
// goes on delivering while text waits: a flood is shown in screenfuls rather than repainted
// after every hundred lines, and the client still answers the user several times a frame.
constexpr qint64 kReadAheadBytes = 64 * 1024;
constexpr int kTurnMs = 12;

// How the peer ended the connection, when its end has reached the system though the socket
// object may not have read that far; nothing while it has not. A write after the end would make
// the peer answer with a reset, and the system would then drop the received bytes that the
// socket object has not read yet.
std::optional<SocketEnd> PeerEnd(qintptr descriptor)
{
#ifdef __linux__
    tcp_info info{};
    socklen_t size = sizeof info;
    if (descriptor < 0 || ::getsockopt(int(descriptor), IPPROTO_TCP, TCP_INFO, &info, &size) != 0)
        return std::nullopt;
    if (info.tcpi_state == TCP_CLOSE_WAIT)
        return SocketEnd::ClosedByPeer;
    if (info.tcpi_state == TCP_CLOSE)
        return SocketEnd::Broken;
#else
    Q_UNUSED(descriptor);
#endif
    return std::nullopt;
}

// The received bytes that the system holds for a socket, not read yet.
int UnreadInSystem(qintptr descriptor)
{
    int unread = 0;
    return descriptor >= 0 && ::ioctl(int(descriptor), FIONREAD, &unread) == 0 ? unread : 0;
}

} // namespace

WSocket::WSocket(QObject* parent) : QObject(parent) {}

WSocket::~WSocket()
{
    // Going away ends the connection silently: no event reaches an owner being destroyed.
    OnDataAvailable = nullptr;
    OnSessionClosed = nullptr;
    OnSessionConnected = nullptr;
    OnError = nullptr;
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
        delete socket_;
    }
}

void WSocket::Connect()
{
    if (state_ != State::Closed) {
        Close();
        if (state_ != State::Closed)
            return; // the OnSessionClosed handler has connected again already
    }
    incoming_.clear();
    tail_.clear();
    endPending_ = false;
    endReason_ = SocketEnd::Closed;
    tlsError_.clear();
    sslErrors_.clear();

    const std::optional<quint16> port = PortNumber(Port);
    if (!port) {
        endReason_ = SocketEnd::PortUnusable;
        RaiseError();
        return;
    }
    const QHostInfo info = QHostInfo::fromName(Addr.trimmed());
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
        endReason_ = SocketEnd::HostNotFound;
        RaiseError();
        return;
    }
    // IRC servers are often bound to IPv4 loopback only: try an IPv4 address first.
    QHostAddress address = info.addresses().constFirst();
    for (const QHostAddress& candidate : info.addresses()) {
        if (candidate.protocol() == QAbstractSocket::IPv4Protocol) {
            address = candidate;
            break;
        }
    }

    if (Tls && !QSslSocket::supportsSsl()) {
        endReason_ = SocketEnd::TlsFailed;
        tlsError_ = QStringLiteral("no está disponible la biblioteca de cifrado");
        RaiseError();
        return;
    }
    QTcpSocket* socket = NewSocket(Addr.trimmed());
    state_ = State::Connecting;
    if (auto* ssl = qobject_cast<QSslSocket*>(socket))
        ssl->connectToHostEncrypted(address.toString(), *port, Addr.trimmed());
    else
        socket->connectToHost(address, *port);
}

QTcpSocket* WSocket::NewSocket(const QString& host)
{
    QTcpSocket* socket = nullptr;
    if (Tls) {
        auto* ssl = new QSslSocket(this);
        // The connection goes to the address looked up; the certificate must name the host.
        ssl->setPeerVerifyName(host);
        // The handshake goes on whatever keeps the certificate from verifying: nothing is
        // delivered or sent until the certificate has been judged. A renegotiation that
        // presents another certificate later is refused by the toolkit, which ends the
        // connection: the certificate judged is the connection's only one.
        connect(ssl, &QSslSocket::sslErrors, this, [this, ssl](const QList<QSslError>& errors) {
            sslErrors_ = errors;
            ssl->ignoreSslErrors();
        });
        connect(ssl, &QSslSocket::encrypted, this, [this] {
            QMetaObject::invokeMethod(this, &WSocket::DecideOnCertificate, Qt::QueuedConnection);
        });
        socket = ssl;
    } else {
        socket = new QTcpSocket(this);
        connect(socket, &QTcpSocket::connected, this, [this] { Opened(); });
    }
    // A bounded read buffer bounds each turn of the event loop: under a flood the client handles
    // the text a little at a time instead of stalling on megabytes.
    socket->setReadBufferSize(kReadAheadBytes);
    socket_ = socket;
    // Read inside the signal and deliver from a queued call: a handler that opens a modal
    // dialog must not stop reading, and Qt does not raise readyRead again while a slot runs.
    connect(socket, &QTcpSocket::readyRead, this, [this] {
        TakeIncoming();
        ScheduleDelivery();
    });
    connect(socket, &QTcpSocket::disconnected, this, &WSocket::RemoteEnded);
    connect(socket, &QTcpSocket::errorOccurred, this, &WSocket::RemoteEnded);
    return socket;
}

void WSocket::DecideOnCertificate()
{
    auto* ssl = qobject_cast<QSslSocket*>(socket_.data());
    if (state_ != State::Connecting || endPending_ || !ssl)
        return;
    const TlsSession session{ssl->peerCertificate(), sslErrors_, ssl->sessionProtocol()};
    judging_ = true;
    const bool accepted = OnCertificate ? OnCertificate(session) : session.errors.isEmpty();
    judging_ = false;
    // The handler may have asked the user, while the connection ended or another began.
    if (socket_ != ssl || state_ != State::Connecting)
        return;
    if (!accepted) {
        endReason_ = SocketEnd::CertificateRefused;
        EndSession();
        return;
    }
    Opened();
    if (Waiting() || endPending_)
        ScheduleDelivery();
}

void WSocket::Opened()
{
    state_ = State::Connected;
    const QPointer<QTcpSocket> socket = socket_;
    QMetaObject::invokeMethod(
        this,
        [this, socket] {
            // Only for the connection that opened, if it is still open.
            if (socket && socket == socket_ && state_ == State::Connected && OnSessionConnected)
                OnSessionConnected();
        },
        Qt::QueuedConnection);
}

void WSocket::Close()
{
    if (state_ == State::Closed)
        return;
    if (!endPending_)
        endReason_ = SocketEnd::Closed;
    EndSession();
}

QByteArray WSocket::ReceiveStr()
{
    TakeIncoming();
    return std::exchange(incoming_, QByteArray());
}

bool WSocket::SendStr(const QByteArray& data)
{
    if (data.isEmpty())
        return true;
    switch (state_) {
    case State::Connecting:
        endReason_ = SocketEnd::NotOpenYet;
        EndSession();
        RaiseError();
        return false;
    case State::Closed:
        RaiseError();
        return false;
    case State::Connected:
        break;
    }
    if (!endPending_) {
        const qintptr descriptor = socket_->socketDescriptor();
        if (const std::optional<SocketEnd> end = PeerEnd(descriptor)) {
            // Nothing goes out. The socket reports the end once it has read what came before
            // it; with nothing left to read or handle, the end is reported now.
            if (!Waiting() && UnreadInSystem(descriptor) == 0 && delivering_ == 0) {
                endReason_ = *end;
                EndSession();
            }
            return false;
        }
        sending_ = true;
        socket_->write(data);
        socket_->flush(); // a broken connection is reported by the socket during the flush
        sending_ = false;
        if (!endPending_)
            return true;
    }
    // The peer has ended, before or under this send: nothing goes out. What it sent before is
    // handled first, from the event loop, and so is the rest of a received text whose handling
    // made this send; the end is reported after them. With nothing left to handle, now.
    if (Waiting() || delivering_ > 0)
        ScheduleDelivery();
    else
        EndSession();
    return false;
}

void WSocket::TakeIncoming()
{
    // What waits beyond one delivery stays in the socket, and the peer is slowed down: however
    // fast text comes, each turn of the event loop handles only a few deliveries of it.
    const qsizetype room = kDeliveryBytes - incoming_.size();
    if (room <= 0)
        return;
    if (!tail_.isEmpty()) {
        incoming_ += tail_.first(std::min(room, tail_.size()));
        tail_.remove(0, room);
    } else if (socket_ && socket_->bytesAvailable() > 0) {
        incoming_ += socket_->read(room);
    }
}

bool WSocket::Waiting() const
{
    return !incoming_.isEmpty() || !tail_.isEmpty() || (socket_ && socket_->bytesAvailable() > 0);
}

void WSocket::ScheduleDelivery()
{
    if (deliveryScheduled_)
        return;
    deliveryScheduled_ = true;
    QMetaObject::invokeMethod(this, &WSocket::Deliver, Qt::QueuedConnection);
}

void WSocket::Deliver()
{
    deliveryScheduled_ = false;
    if (state_ == State::Closed)
        return;
    if (state_ == State::Connecting) {
        // Nothing is delivered before the connection is open, and what came is dropped with it.
        if (endPending_)
            EndSession();
        return;
    }
    TakeIncoming();
    QElapsedTimer turn;
    turn.start();
    while (!incoming_.isEmpty()) {
        DeliverData();
        if (state_ == State::Closed)
            return;
        if (!incoming_.isEmpty())
            break; // the handler left bytes waiting: they are offered again on the next turn
        TakeIncoming();
        if (turn.elapsed() >= kTurnMs)
            break;
    }
    if (Waiting())
        ScheduleDelivery();
    else if (endPending_)
        EndSession();
}

void WSocket::DeliverData()
{
    if (!OnDataAvailable)
        return;
    ++delivering_;
    try {
        OnDataAvailable();
    } catch (...) {
        // A failure while handling received data ends that handling only.
    }
    --delivering_;
}

void WSocket::RemoteEnded()
{
    if (state_ == State::Closed || endPending_)
        return;
    const QAbstractSocket::SocketError error = socket_->error();
    if (error == QAbstractSocket::ConnectionRefusedError)
        endReason_ = SocketEnd::Refused;
    else if (error == QAbstractSocket::HostNotFoundError)
        endReason_ = SocketEnd::HostNotFound;
    else if (error == QAbstractSocket::SslHandshakeFailedError ||
             error == QAbstractSocket::SslInternalError ||
             error == QAbstractSocket::SslInvalidUserDataError)
        endReason_ = SocketEnd::TlsFailed;
    else if (state_ == State::Connecting)
        endReason_ = judging_ ? SocketEnd::ClosedWhileAsking : SocketEnd::Unreachable;
    else if (sending_ || error != QAbstractSocket::RemoteHostClosedError)
        endReason_ = SocketEnd::Broken;
    else
        endReason_ = SocketEnd::ClosedByPeer;
    if (endReason_ == SocketEnd::TlsFailed)
        tlsError_ = socket_->errorString();
    endPending_ = true;
    // Everything the socket took in before the end is kept, whatever becomes of the socket.
    tail_ = socket_->readAll();
    ScheduleDelivery();
}

void WSocket::EndSession()
{
    state_ = State::Closed;
    endPending_ = false;
    incoming_.clear();
    tail_.clear();
    RetireSocket();
    if (OnSessionClosed)
        OnSessionClosed();
}

void WSocket::RetireSocket()
{
    if (!socket_)
        return;
    QTcpSocket* socket = socket_;
    socket_ = nullptr;
    socket->disconnect(this);
    // An encrypted socket holds what it has encrypted apart from what waits to be.
    const auto* ssl = qobject_cast<QSslSocket*>(socket);
    const qint64 queued = socket->bytesToWrite() + (ssl ? ssl->encryptedBytesToWrite() : 0);
    if (socket->state() == QAbstractSocket::ConnectedState && queued > 0) {
        // Let the bytes still queued (a QUIT, say) go out before the connection ends;
        // the socket goes away once it has.
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QAbstractSocket::errorOccurred, socket, &QObject::deleteLater);
        socket->disconnectFromHost();
        return;
    }
    socket->abort();
    socket->deleteLater();
}

void WSocket::RaiseError()
{
    if (OnError)
        OnError();
}

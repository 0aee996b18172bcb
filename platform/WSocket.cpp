// The client's TCP socket component on top of QTcpSocket.
#include "platform/WSocket.h"

#include <QElapsedTimer>
#include <QHostInfo>
#include <QMetaObject>
#include <QTcpSocket>

namespace {

// The most received text one delivery hands over: about a hundred lines, so that the work each
// delivery starts (a window opened for every line, say) stays short.
constexpr qint64 kDeliveryBytes = 4 * 1024;
// How much the socket reads ahead of the deliveries, and how long one turn of the event loop
// goes on delivering while text waits: a flood is shown in screenfuls rather than repainted
// after every hundred lines, and the client still answers the user several times a frame.
constexpr qint64 kReadAheadBytes = 64 * 1024;
constexpr int kTurnMs = 12;

} // namespace

WSocket::WSocket(QObject* parent) : QObject(parent) {}

WSocket::~WSocket()
{
    // Going away ends the connection silently: no event reaches an owner being destroyed.
    OnDataAvailable = nullptr;
    OnSessionClosed = nullptr;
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
    endPending_ = false;

    bool portOk = false;
    const uint port = Port.trimmed().toUInt(&portOk);
    if (!portOk || port == 0 || port > 65535) {
        RaiseError();
        return;
    }
    const QHostInfo info = QHostInfo::fromName(Addr.trimmed());
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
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

    auto* socket = new QTcpSocket(this);
    // A bounded read buffer bounds each turn of the event loop: under a flood the client handles
    // the text a little at a time instead of stalling on megabytes.
    socket->setReadBufferSize(kReadAheadBytes);
    socket_ = socket;
    state_ = State::Connecting;
    connect(socket, &QTcpSocket::connected, this, [this] { state_ = State::Connected; });
    // Read inside the signal and deliver from a queued call: a handler that opens a modal
    // dialog must not stop reading, and Qt does not raise readyRead again while a slot runs.
    connect(socket, &QTcpSocket::readyRead, this, [this] {
        TakeIncoming();
        ScheduleDelivery();
    });
    connect(socket, &QTcpSocket::disconnected, this, &WSocket::RemoteEnded);
    connect(socket, &QTcpSocket::errorOccurred, this, &WSocket::RemoteEnded);
    socket->connectToHost(address, static_cast<quint16>(port));
}

void WSocket::Close()
{
    if (state_ != State::Closed)
        EndSession();
}

QByteArray WSocket::ReceiveStr()
{
    TakeIncoming();
    return std::exchange(incoming_, QByteArray());
}

void WSocket::SendStr(const QByteArray& data)
{
    if (data.isEmpty())
        return;
    switch (state_) {
    case State::Connecting:
        EndSession();
        RaiseError();
        return;
    case State::Closed:
        RaiseError();
        return;
    case State::Connected:
        break;
    }
    if (endPending_) {
        // The peer has ended: nothing goes out. Bytes it sent before are delivered first and
        // the end after them; with none waiting, the end is reported now.
        if (incoming_.isEmpty())
            EndSession();
        else
            RaiseError();
        return;
    }
    socket_->write(data);
    socket_->flush(); // a broken connection is reported by the socket during the flush
    if (endPending_) {
        // The connection broke under this send: what the peer sent before is handled first,
        // then the end is reported, both before the send returns.
        if (!incoming_.isEmpty())
            DeliverData();
        if (state_ != State::Closed)
            EndSession();
    }
}

void WSocket::TakeIncoming()
{
    // What waits beyond one delivery stays in the socket, and the peer is slowed down: however
    // fast text comes, each turn of the event loop handles only a few deliveries of it.
    const qint64 room = kDeliveryBytes - incoming_.size();
    if (socket_ && room > 0 && socket_->bytesAvailable() > 0)
        incoming_ += socket_->read(room);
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
    TakeIncoming();
    if (incoming_.isEmpty()) {
        if (endPending_)
            EndSession();
        return;
    }
    QElapsedTimer turn;
    turn.start();
    bool taken = false;
    do {
        DeliverData();
        if (state_ == State::Closed)
            return;
        taken = incoming_.isEmpty();
        TakeIncoming();
    } while (taken && !incoming_.isEmpty() && turn.elapsed() < kTurnMs);
    if (!incoming_.isEmpty() || endPending_)
        ScheduleDelivery();
}

void WSocket::DeliverData()
{
    if (!OnDataAvailable)
        return;
    try {
        OnDataAvailable();
    } catch (...) {
        // A failure while handling received data ends that handling only.
    }
}

void WSocket::RemoteEnded()
{
    if (state_ == State::Closed || endPending_)
        return;
    TakeIncoming();
    endPending_ = true;
    ScheduleDelivery();
}

void WSocket::EndSession()
{
    state_ = State::Closed;
    endPending_ = false;
    incoming_.clear();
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
    if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() > 0) {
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

// The client's TCP socket component: asynchronous, driven by the event loop, single-threaded.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QTcpSocket;

// Events are delivered from the event loop, also from the nested loops of modal dialogs:
// OnDataAvailable while received bytes wait (raised again as long as some wait), OnSessionClosed
// once per connection, OnError instead of a failure when an operation meets a socket failure.
// OnSessionClosed also runs inside Close() and inside SendStr() when they end the connection.
class WSocket : public QObject {
    Q_OBJECT
public:
    explicit WSocket(QObject* parent = nullptr);
    ~WSocket() override;

    // Server host and port; blanks around them are ignored.
    QString Addr;
    QString Port;

    std::function<void()> OnDataAvailable;
    std::function<void()> OnSessionClosed;
    std::function<void()> OnError;

    // Looks the host up at once (blocking), then starts connecting in the background.
    // A host that cannot be looked up or a port that cannot be used raises OnError here.
    void Connect();
    // Ends the connection; OnSessionClosed runs before returning if it was open or opening.
    void Close();
    // All the bytes received and not yet read; empty when none wait.
    QByteArray ReceiveStr();
    // Queues the whole string for sending; an empty string sends nothing.
    void SendStr(const QByteArray& data);

    bool IsOpen() const { return state_ == State::Connected; }

private:
    enum class State { Closed, Connecting, Connected };

    void TakeIncoming();
    void ScheduleDelivery();
    void Deliver();
    void DeliverData();

    void RemoteEnded();
    void EndSession();
    void RetireSocket();
    void RaiseError();

    State state_ = State::Closed;
    QPointer<QTcpSocket> socket_;
    QByteArray incoming_;
    bool deliveryScheduled_ = false;
    bool endPending_ = false; // the peer ended; report it once the waiting bytes are delivered
};

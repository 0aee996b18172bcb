// The client's reactions to received text: cutting it into lines, running the nine line
// tests, and the reactions they call, all through the window list.
#pragma once

#include "protocol/ClientWindows.h"
#include "protocol/LineCutter.h"
#include "protocol/OwnIdentity.h"

#include <QByteArray>
#include <QByteArrayView>

// The status windows' line for a received line of size bytes that was dropped as too long.
QByteArray TooLongLineNotice(qsizetype size);

class Reactions {
public:
    explicit Reactions(ClientWindows& windows) : windows_(windows) {}

    // Cuts a received chunk into lines and runs each line's reactions. A reaction that
    // fails ends the handling of its own line only. A line dropped as too long is reported
    // to each status window once it has ended, before the lines cut from the same chunk.
    void ProcesarLineas(const QByteArray& chunk);
    // A new connection: text kept from the previous one is dropped, and so is the nick the
    // previous server confirmed.
    void ResetLines()
    {
        cutter_.Reset();
        connectionNote_.clear();
        identity_.Reset();
    }
    // The user's nick and user name as the server confirmed them.
    const OwnIdentity& Identity() const { return identity_; }

    // Appends a line to every status window.
    void AppendToStatusWindows(QByteArrayView line);
    // Appends the line about the connection itself (that it is encrypted) to every status
    // window; it stays their first line when registration clears them.
    void NoteConnection(const QByteArray& line);

    void Registrar();
    void TratarPing(QByteArrayView line);
    void TratarMode();
    void TratarPrivmsg(QByteArrayView line);
    void TratarJoin(QByteArrayView line);
    void TratarPart(QByteArrayView line);
    void TratarQuit(QByteArrayView line);
    void TratarNick(QByteArrayView line);
    void TratarNombres(QByteArrayView line);

private:
    // The window at position i, unless there is none there or it is closing.
    ChatWindow* Usable(int i)
    {
        ChatWindow* window = windows_.MDIChildren(i);
        return window && !window->Closing() ? window : nullptr;
    }

    ClientWindows& windows_;
    LineCutter cutter_;
    QByteArray connectionNote_;
    OwnIdentity identity_;
};

// The client's reactions to received text: cutting it into lines, running the nine line
// tests, and the reactions they call, all through the window list.
#pragma once

#include "protocol/ClientWindows.h"
#include "protocol/LineCutter.h"

#include <QByteArray>
#include <QByteArrayView>

class Reactions {
public:
    explicit Reactions(ClientWindows& windows) : windows_(windows) {}

    // Cuts a received chunk into lines and runs each line's reactions. A reaction that
    // fails ends the handling of its own line only.
    void ProcesarLineas(const QByteArray& chunk);
    // A new connection: text kept from the previous one is dropped.
    void ResetLines() { cutter_.Reset(); }

    // Appends a line to every status window.
    void AppendToStatusWindows(QByteArrayView line);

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
    // The walk of the window list: the count is read once, and each position is read anew
    // when it is visited; a position left without a window is skipped. visit returns true
    // to stop the walk. Returns whether it was stopped.
    template <typename F> bool Walk(F&& visit)
    {
        const int count = windows_.MDIChildCount();
        for (int i = 0; i < count; ++i) {
            if (ChatWindow* window = windows_.MDIChildren(i); window && visit(window))
                return true;
        }
        return false;
    }

    ClientWindows& windows_;
    LineCutter cutter_;
};

// Which channels "Reconectar" enters again.
#pragma once

#include "protocol/ClientWindows.h"

#include <QByteArray>
#include <QList>

// A conversation window as it was when the connection ended.
struct WindowAtEnd {
    WindowKind kind;
    QByteArray caption;
};

// The channels to join again, named as JoinLine takes them (without the "#"), given the
// windows in the window list's order (most recently activated first). Only channel windows
// count, each channel once however its letters are cased (the spelling of its most recently
// activated window), in the reverse of the list's order: each window the join command opens
// comes to the front, so the window used last ends in front again. A caption that no JOIN can
// carry is left out: one without its "#" or with nothing after it, or with a blank, a comma, a
// BEL, CR, LF or NUL, or too long for one line.
QList<QByteArray> ChannelsToEnterAgain(const QList<WindowAtEnd>& windows);

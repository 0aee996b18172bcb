// Where each conversation's log lies: a folder per server under "Registros", a file per window.
#pragma once

#include <QByteArrayView>
#include <QString>

// Names are made safe the same way for a server's folder and a window's file: ASCII A-Z fold to
// a-z (servers compare names so), valid UTF-8 letters and printable ASCII stay, and every other
// byte becomes %XX: "%" itself, "/", "\", control bytes, DEL, bytes that are not UTF-8, and a
// leading ".", so no name is "." or "..", hidden, or holds a folder separator. Names that differ
// other than by ASCII case give different results. An empty name is "%". A name longer than 240
// bytes keeps its start and ends in "%~" and a hash of the whole name, so long names stay apart.

// The log folder of a server: settingsFolder/Registros/<server made safe>. The server is the
// host the user connects to ("irc.libera.chat", "127.0.0.1", "[::1]"), without any "ircs://".
QString LogFolder(const QString& settingsFolder, QByteArrayView server);

// A window's log file name: the caption made safe, plus ".log". "#Linux" and "#linux" share one.
QString LogFileName(QByteArrayView caption);

// The full path of a window's log: LogFolder(...) + "/" + LogFileName(caption).
QString LogFilePath(const QString& settingsFolder, QByteArrayView server, QByteArrayView caption);

// The status window's log: "Estado.log" in the server's folder. No window's caption gives that
// name, since names made safe hold no capital letter: a channel named "#Status" has a log of
// its own.
QString StatusLogFilePath(const QString& settingsFolder, QByteArrayView server);

// The saved name lists (known servers, favourite channels): their order, without regard to
// letter case, and what a name typed into the add box puts where. Entries are the bytes read
// from the file or typed (UTF-8); they sort by how they are shown.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

// True when a sorts before b, comparing without regard to the case of the letters a-z.
bool SortsBefore(const QString& a, const QString& b);

// The lines of a list file, each put at its sorted place: equal entries keep their file order.
QList<QByteArray> SortedEntries(const QList<QByteArray>& lines);

// Servers take a name exactly as typed, equal names too; channels take it trimmed, less one
// leading "#", and only when the list holds no name equal to it, letter case aside.
enum class NameListKind { Servers, Channels };

struct Addition {
    qsizetype position;
    QByteArray entry;
};

// What a name typed into a sorted list's add box adds, and where; none when nothing is added
// (an empty name, and for channels a name the list holds already or empty once trimmed). A
// server goes after every entry equal to it.
std::optional<Addition> AddedEntry(NameListKind kind, const QList<QByteArray>& sorted,
                                   QByteArrayView typed);

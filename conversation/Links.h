// The web and IRC addresses in a shown conversation line, for the view to underline and open.
#pragma once

#include <QList>
#include <QString>
#include <QStringView>

struct Link {
    // Where the address stands in the line: [start, end), in the line's UTF-16 units.
    qsizetype start = 0;
    qsizetype end = 0;
    // What to open: the address as written, with "http://" before one written as "www.".
    QString address;

    friend bool operator==(const Link&, const Link&) = default;
};

// The addresses in line, in order: http://, https:// and irc:// (the scheme in any letter
// case) and www.-prefixed ones, each beginning a word. An address runs up to a blank, a control
// code (bold, colour…), a character that no address holds ('<', '>', '"'…) or a non-letter
// beyond ASCII (“, », …), and then loses the punctuation a sentence puts after it (. , : ; ! ?
// ' *) and any closing bracket that has no opening one inside it.
QList<Link> FindLinks(QStringView line);

// Byte-string helpers: trimming control characters and decoding received bytes for display.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Removes from both ends every character of code 0 to 32.
QByteArray Trim(QByteArrayView text);
// The same, as a view into text: no copy.
QByteArrayView TrimmedView(QByteArrayView text);

// The letter with a-z upper-cased; every other byte as it is.
inline char FoldedLetter(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
// Whether two byte strings are equal once only the letters a-z and A-Z are folded.
bool EqualIgnoringCase(QByteArrayView a, QByteArrayView b);

// Decodes bytes for display: UTF-8 where the bytes are valid UTF-8, otherwise Windows-1252,
// so that both modern peers and old Latin-1 peers read right.
QString DecodeForDisplay(QByteArrayView bytes);

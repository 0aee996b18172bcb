// Byte-string helpers: trimming control characters, decoding received bytes for display, and
// what a one-value field keeps of an edit.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// Removes from both ends every character of code 0 to 32.
QByteArray Trim(QByteArrayView text);
// The same, as a view into text: no copy.
QByteArrayView TrimmedView(QByteArrayView text);

// Whether two byte strings are equal once only the letters a-z and A-Z are folded.
bool EqualIgnoringCase(QByteArrayView a, QByteArrayView b);

// Decodes bytes for display: UTF-8 where the bytes are valid UTF-8, otherwise Windows-1252,
// so that both modern peers and old Latin-1 peers read right.
QString DecodeForDisplay(QByteArrayView bytes);

// The bytes less every CR, LF and NUL, which no line sent may hold inside it.
QByteArray WithoutBreaksOrNul(QByteArrayView bytes);
// The same; bytes that hold none of them are given back shared, without a copy.
QByteArray WithoutBreaksOrNul(const QByteArray& bytes);

// A field's text after an edit, and where what the edit put in ends.
struct FieldEdit {
    QString text;
    qsizetype cursor = 0;
};

// What a one-value field keeps of an edit. NUL characters go. From the first line break up to
// the cursor goes too, so a pasted text keeps its first line (the text before the edit held
// no break); a break after the cursor, in text the program set, cuts the rest. When room is
// given and the text is longer, the end of what the edit put in goes, so a paste is cut to fit.
FieldEdit FitOneValue(FieldEdit edit, std::optional<qsizetype> room);

// What a field of several lines keeps of an edit when each line may hold at most limit
// characters: from a line that is longer, the end of what the edit put in goes (the characters
// just before the cursor), and from any other longer line (further lines of a paste) its end.
// Characters are counted in UTF-16 units, but a surrogate pair goes whole or stays whole.
FieldEdit FitLines(FieldEdit edit, qsizetype limit);

// How long the user's edits may make a field limited to limit characters that now holds
// length characters: a longer text that the program set may be kept, never lengthened.
qsizetype TypingRoom(int limit, qsizetype length);

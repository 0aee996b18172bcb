// What the user's typing becomes: the lines a typed or pasted text is sent as, and where the
// keyboard goes when a conversation window opens or is activated.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

// The lines a typed or pasted text is sent as, in order. A text without line breaks is one
// line, the empty text included; a text with line breaks (CR LF, CR or LF) gives each of its
// lines that is not empty. NUL characters are dropped: IRC forbids them in a line, and the
// user sees no break where one stands, so they neither split nor survive.
QList<QByteArray> TypedLines(QByteArrayView text);

// Whether text can stand inside one sent line: it holds no CR, LF or NUL.
bool FitsInLine(QByteArrayView text);

// A text of more lines than this is sent only once the user has said yes to it.
constexpr qsizetype kLinesWithoutAsking = 5;

// The question asked before lines lines of text go to target (a caption as bytes), or to the
// server when there is none, saying how long sending them will take (ms milliseconds).
QString PasteQuestion(qsizetype lines, std::optional<QByteArrayView> target, qint64 ms);

// The conversation's line for the lines of its window that were dropped before being sent:
// lines typed, in pieces sent as one line each.
QByteArray NotSentNotice(qsizetype lines, qsizetype pieces);

// The box's words for a command of size bytes that one line cannot hold.
QString CommandTooLongNotice(qsizetype size);

// Who brings a window up: the user (joining, a nick's double-click, a click, the window list,
// Ctrl+Tab, connecting), or a message received from someone.
enum class Opener { User, ReceivedMessage };

// Where the keyboard goes when a window comes up.
enum class KeyboardTarget {
    InputField,   // the window's input field: the user can type at once
    Conversation, // the window's conversation, when it has no input field (the status window)
    Unchanged,    // the input field being typed into keeps the keyboard
};

// Where the keyboard goes when opener brings up a window. typing: the input field that has the
// focus holds unsent text. A window brought up by a received message never takes keystrokes
// from a line being typed, so none meant for one person is sent to another.
KeyboardTarget KeyboardOnOpening(Opener opener, bool typing, bool hasInputField);

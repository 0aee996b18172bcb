// One-value fields: no line break ever, and a limit on what the user's edits may make of the
// text, while text that the program sets may be longer.
#pragma once

#include "platform/LinesCut.h"

#include <functional>

class QLineEdit;

// Makes field hold one value. Whatever puts text into it (typing, every way of pasting or
// dropping, the program), a line break and what follows it of the same paste never get in,
// nor a NUL. When typingLimit is above 0, no edit by the user makes the text longer than
// typingLimit characters (a paste is cut to fit); deleting from a longer text that the program
// set stays possible.
void KeepOneValue(QLineEdit* field, int typingLimit = 0);

// Makes field hold several lines (a pasted text keeps its line breaks) of at most limit
// characters each: whatever an edit would put beyond that on a line is cut from it, and told
// to cut, when given, with what went.
void KeepLinesWithin(QLineEdit* field, int limit,
                     std::function<void(const LinesCut&)> cut = nullptr);

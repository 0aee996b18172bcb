// What a field of lines with a length limit keeps of an edit, how much it cuts, and the notice
// that tells the user so.
#pragma once

#include "platform/Text.h"

#include <QString>

// An edit fitted to a limit per line, and what went.
struct LinesCut {
    FieldEdit kept;
    // Characters cut, a surrogate pair counted as one.
    qsizetype characters = 0;
    // Lines that lost characters.
    qsizetype lines = 0;
};

// Fits edit to at most limit characters a line, as FitLines does, and counts what it cut.
LinesCut CutLines(const FieldEdit& edit, qsizetype limit);

// Tells, in Spanish, that characters were cut from lines, that each line holds at most limit,
// and where a longer text can be sent.
QString CutLinesNotice(qsizetype characters, qsizetype lines, qsizetype limit);

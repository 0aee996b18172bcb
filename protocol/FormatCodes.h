// The mIRC colour code in received text: \x03, then a foreground and an optional background.
#pragma once

#include <QtGlobal>

// Whether a colour code ends exactly at position end of text: \x03 followed by one or two
// digits, optionally a comma and one or two more. Works on bytes and on shown text alike, so
// that the digits of "\x0304nick" are known as the code's and not as part of the word after it.
template <typename Text> bool ColourCodeEndsAt(const Text& text, qsizetype end)
{
    const auto isDigit = [&](qsizetype i) { return text[i] >= '0' && text[i] <= '9'; };
    for (qsizetype start = end - 1; start >= 0 && start >= end - 6; --start) {
        if (text[start] != '\x03')
            continue;
        qsizetype at = start + 1;
        const qsizetype foreground = at;
        while (at < end && at < foreground + 2 && isDigit(at))
            ++at;
        if (at == foreground)
            return false;
        if (at < end && text[at] == ',' && at + 1 < end && isDigit(at + 1)) {
            const qsizetype background = ++at;
            while (at < end && at < background + 2 && isDigit(at))
                ++at;
        }
        return at == end;
    }
    return false;
}

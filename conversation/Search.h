// Finding a text in a conversation's store, letter case aside, upwards or downwards.
#pragma once

#include <QStringView>
#include <optional>

class ConversationStore;

// A place between two characters of the shown text: before column of line. A line past the
// last one stands for the end of the conversation.
struct TextPlace {
    qsizetype line = 0;
    qsizetype column = 0;
};

// A match: line, and [start, end) in the line as shown (LineText), in UTF-16 units.
struct TextMatch {
    qsizetype line = 0;
    qsizetype start = 0;
    qsizetype end = 0;

    friend bool operator==(const TextMatch&, const TextMatch&) = default;
};

// Both search the shown lines for needle the way QString compares without regard to case
// (each character case-folded), and wrap around the conversation once: a search that reaches
// one end goes on from the other up to where it began, so a single match is found from
// anywhere. An empty needle finds nothing. Lines of ASCII bytes are searched as they are
// stored; only the others are decoded, one at a time.

// The nearest match beginning before place, going up: earlier in place's line, then in the
// lines above, the nearest first. Searching from the end (TextPlace{LineCount(), 0}) finds
// the newest match first.
std::optional<TextMatch> FindUpwards(const ConversationStore& store, QStringView needle,
                                     TextPlace place);
// The nearest match beginning at or after place, going down.
std::optional<TextMatch> FindDownwards(const ConversationStore& store, QStringView needle,
                                       TextPlace place);

// Where each line of the block asked about last starts in the shown text, worked out when asked.
#pragma once

#include <QtGlobal>

#include <functional>
#include <vector>

// A read cache for the screen reader's offsets: the shown start of each line of one block,
// relative to the block's start, from the shown length of the lines before it. Only final lines
// (all but a conversation's last) are measured, so what it holds stays right as lines are added;
// asking about another block starts it anew.
class ShownStartsCache {
public:
    // How long a final line is shown, its "\n" included.
    using LineLength = std::function<qsizetype(qsizetype line)>;

    // line's start within block, whose first line is first.
    qsizetype Start(qsizetype block, qsizetype first, qsizetype line, const LineLength& length);
    // The last line of block's lines [first, end) starting at or before within (first if none).
    qsizetype LineAt(qsizetype block, qsizetype first, qsizetype end, qsizetype within,
                     const LineLength& length);
    void Clear();

private:
    // Measures block's lines up to line.
    void Reach(qsizetype block, qsizetype first, qsizetype line, const LineLength& length);

    qsizetype block_ = -1;
    std::vector<qsizetype> starts_;
};

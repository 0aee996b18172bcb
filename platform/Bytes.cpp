// Finding line breaks in bytes, and cutting text into lines.
#include "platform/Bytes.h"

#include <algorithm>
#include <cstring>

// Walks a text from break to break over two remembered positions, the next CR and the next LF,
// where the text's size means none is left. Next takes the nearer one and moves from_ past it;
// SplitLines cuts the text between the breaks it gets. The bytes are viewed, not copied, so they
// must outlive the walk.
LineBreaks::LineBreaks(QByteArrayView text) : text_(text), cr_(Find('\r', 0)), lf_(Find('\n', 0)) {}

qsizetype LineBreaks::Find(char c, qsizetype from) const
{
    if (from >= text_.size())
        return text_.size();
    const void* found = std::memchr(text_.data() + from, c, size_t(text_.size() - from));
    return found ? static_cast<const char*>(found) - text_.data() : text_.size();
}

std::optional<LineBreak> LineBreaks::Next()
{
    if (cr_ < from_)
        cr_ = Find('\r', from_);
    if (lf_ < from_)
        lf_ = Find('\n', from_);
    const qsizetype at = std::min(cr_, lf_);
    if (at == text_.size())
        return std::nullopt;
    // The lf_ < text_.size() test matters when a CR is the last byte: lf_ at the size, meaning
    // none, would otherwise pass for an LF right after it.
    const LineBreak found{at, at == cr_ && lf_ == at + 1 && lf_ < text_.size() ? 2 : 1};
    from_ = at + found.size;
    return found;
}

QList<QByteArray> SplitLines(QByteArrayView text, EmptyLines empty)
{
    QList<QByteArray> lines;
    auto add = [&](QByteArrayView line) {
        if (!line.isEmpty() || empty == EmptyLines::Kept)
            lines.append(line.toByteArray());
    };
    qsizetype start = 0;
    LineBreaks breaks(text);
    while (const std::optional<LineBreak> found = breaks.Next()) {
        add(text.sliced(start, found->at - start));
        start = found->at + found->size;
    }
    if (start < text.size())
        lines.append(text.sliced(start).toByteArray());
    return lines;
}

// A conversation's bytes in fixed chunks, its line index and the per-line display decoding.
#include "conversation/ConversationStore.h"

#include "platform/Text.h"

#include <QDateTime>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>

namespace {

bool IsContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The length of the UTF-8 sequence that lead byte c begins; 0 when c begins none.
int SequenceLength(char c)
{
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0xC2 && b <= 0xDF)
        return 2;
    if (b >= 0xE0 && b <= 0xEF)
        return 3;
    if (b >= 0xF0 && b <= 0xF4)
        return 4;
    return 0;
}

bool IsValidUtf8(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = utf8(bytes);
    return !utf8.hasError();
}

} // namespace

ConversationStore::ConversationStore() = default;
ConversationStore::~ConversationStore() = default;

void ConversationStore::Append(QByteArrayView piece)
{
    AppendAt(piece, QDateTime::currentSecsSinceEpoch());
}

void ConversationStore::AppendAt(QByteArrayView piece, qint64 secondsSinceEpoch)
{
    if (times_.empty() || times_.back().second != secondsSinceEpoch)
        times_.emplace_back(LineCount(), secondsSinceEpoch);
    const qsizetype base = size_;
    const qsizetype firstLine = LineCount();
    Write(piece);
    Write("\r\n");
    Index(piece, base);

    if (waiting_) {
        // The partial character joins this piece's first line when the piece completes it.
        const qsizetype missing = waiting_->missing;
        if (piece.size() >= missing &&
            std::all_of(piece.begin(), piece.begin() + missing, IsContinuation)) {
            QByteArray character = LineBytes(waiting_->line).right(waiting_->length);
            character += piece.first(missing);
            if (IsValidUtf8(character))
                joins_.emplace_back(waiting_->line, waiting_->length);
        }
        waiting_.reset();
    }
    // Only the piece's last line can end in a character that the next piece completes.
    if (LineCount() > firstLine)
        waiting_ = FindTail(LineCount() - 1);
}

void ConversationStore::Clear()
{
    chunks_.clear();
    size_ = 0;
    lineEnds_.Clear();
    times_.clear();
    joins_.clear();
    waiting_.reset();
    displayStarts_.Clear();
}

QByteArray ConversationStore::Text() const
{
    QByteArray text(size_, Qt::Uninitialized);
    CopyOut(0, size_, text.data());
    return text;
}

QByteArray ConversationStore::LineBytes(qsizetype i) const
{
    const qsizetype start = LineStart(i);
    QByteArray bytes(ContentEnd(i) - start, Qt::Uninitialized);
    CopyOut(start, start + bytes.size(), bytes.data());
    return bytes;
}

QByteArrayView ConversationStore::LineView(qsizetype i, QByteArray& buffer) const
{
    const qsizetype start = LineStart(i);
    const qsizetype end = ContentEnd(i);
    if (start == end)
        return {};
    if (start / kChunkSize == (end - 1) / kChunkSize)
        return QByteArrayView(chunks_[start / kChunkSize].get() + start % kChunkSize, end - start);
    buffer.resize(end - start);
    CopyOut(start, end, buffer.data());
    return buffer;
}

QString ConversationStore::LineText(qsizetype i) const
{
    QByteArray bytes = LineBytes(i);
    if (i > 0) {
        if (const int joined = JoinedLength(i - 1))
            bytes.prepend(LineBytes(i - 1).right(joined));
    }
    if (const int given = JoinedLength(i))
        bytes.chop(given);
    return DecodeForDisplay(bytes);
}

qint64 ConversationStore::LineTime(qsizetype i) const
{
    const auto after =
        std::upper_bound(times_.begin(), times_.end(), i,
                         [](qsizetype line, const auto& entry) { return line < entry.first; });
    return after == times_.begin() ? 0 : std::prev(after)->second;
}

qsizetype ConversationStore::DisplayOffset(qsizetype line) const
{
    const qsizetype count = LineCount();
    if (count == 0)
        return 0;
    // Every line but the last is final: only the last can still be waiting for a character.
    if (displayStarts_.Size() == 0)
        displayStarts_.Push(0);
    for (qsizetype k = displayStarts_.Size(); k < count; ++k)
        displayStarts_.Push(displayStarts_[k - 1] + LineText(k - 1).size() + 1);
    if (line < count)
        return displayStarts_[line];
    return displayStarts_[count - 1] + LineText(count - 1).size() + 1;
}

qsizetype ConversationStore::DisplaySize() const
{
    return DisplayOffset(LineCount());
}

qsizetype ConversationStore::LineAtDisplayOffset(qsizetype offset) const
{
    const qsizetype count = LineCount();
    if (count == 0)
        return 0;
    DisplayOffset(count - 1);
    qsizetype low = 0;
    qsizetype high = count - 1;
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (displayStarts_[middle] <= offset)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

void ConversationStore::Write(QByteArrayView bytes)
{
    const char* from = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const qsizetype offset = size_ % kChunkSize;
        if (offset == 0 && size_ / kChunkSize == qsizetype(chunks_.size()))
            chunks_.push_back(std::unique_ptr<char[]>(new char[kChunkSize]));
        const qsizetype n = std::min(left, kChunkSize - offset);
        std::memcpy(chunks_[size_ / kChunkSize].get() + offset, from, n);
        from += n;
        left -= n;
        size_ += n;
    }
}

void ConversationStore::Index(QByteArrayView piece, qsizetype base)
{
    const char* begin = piece.data();
    const char* end = begin + piece.size();
    // The next CR and the next LF, each found with memchr and looked for again once passed.
    auto next = [end](const char* from, char c) {
        const void* found = from < end ? std::memchr(from, c, end - from) : nullptr;
        return found ? static_cast<const char*>(found) : end;
    };
    const char* cr = next(begin, '\r');
    const char* lf = next(begin, '\n');
    while (cr < end || lf < end) {
        const char* p = std::min(cr, lf);
        // A CR LF is one line end.
        if (p == cr && p + 1 == lf && lf < end)
            ++p;
        lineEnds_.Push(base + (p - begin) + 1);
        if (cr <= p)
            cr = next(p + 1, '\r');
        if (lf <= p)
            lf = next(p + 1, '\n');
    }
    // A CR at the very end of the piece stays a line end of its own: the added CR LF follows.
    lineEnds_.Push(base + piece.size() + 2);
}

qsizetype ConversationStore::ContentEnd(qsizetype i) const
{
    const qsizetype start = LineStart(i);
    const qsizetype end = lineEnds_[i];
    auto at = [this](qsizetype offset) {
        return chunks_[offset / kChunkSize][offset % kChunkSize];
    };
    if (at(end - 1) == '\n' && end - 2 >= start && at(end - 2) == '\r')
        return end - 2;
    return end - 1;
}

void ConversationStore::CopyOut(qsizetype from, qsizetype to, char* out) const
{
    while (from < to) {
        const qsizetype offset = from % kChunkSize;
        const qsizetype n = std::min(to - from, kChunkSize - offset);
        std::memcpy(out, chunks_[from / kChunkSize].get() + offset, n);
        out += n;
        from += n;
    }
}

std::optional<ConversationStore::Tail> ConversationStore::FindTail(qsizetype line) const
{
    QByteArray bytes = LineBytes(line);
    if (line > 0) {
        if (const int joined = JoinedLength(line - 1))
            bytes.prepend(LineBytes(line - 1).right(joined));
    }
    const int reach = int(std::min<qsizetype>(3, bytes.size()));
    for (int k = 1; k <= reach; ++k) {
        const char c = bytes[bytes.size() - k];
        if (IsContinuation(c))
            continue;
        const int length = SequenceLength(c);
        // A text that is not UTF-8 before its end is shown as Windows-1252, whole.
        if (length > k && IsValidUtf8(QByteArrayView(bytes).first(bytes.size() - k)))
            return Tail{line, k, length - k};
        return std::nullopt;
    }
    return std::nullopt;
}

int ConversationStore::JoinedLength(qsizetype giver) const
{
    const auto found =
        std::lower_bound(joins_.begin(), joins_.end(), giver,
                         [](const auto& join, qsizetype line) { return join.first < line; });
    return found != joins_.end() && found->first == giver ? found->second : 0;
}

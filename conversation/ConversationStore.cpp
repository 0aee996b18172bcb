// A conversation's bytes in blocks compressed once sealed, its line index and the per-line
// display decoding.
#include "conversation/ConversationStore.h"

#include "platform/Bytes.h"

#include <QDateTime>
#include <QIODevice>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>

namespace {

// The length of the UTF-8 sequence that lead byte c begins; 0 when c begins none.
int SequenceLength(char c)
{
    const auto b = static_cast<unsigned char>(c);
    // 0xC0 and 0xC1 could only begin overlong forms, and nothing above 0xF4 stays within U+10FFFF,
    // so neither counts as a lead byte.
    if (b >= 0xC2 && b <= 0xDF)
        return 2;
    if (b >= 0xE0 && b <= 0xEF)
        return 3;
    if (b >= 0xF0 && b <= 0xF4)
        return 4;
    return 0;
}

// A character cut off at the end makes the bytes invalid: a stateless decoder reports it as an
// error instead of holding it for a next call.
bool IsValidUtf8(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // The decoder converts only when its result becomes a QString, so this has to happen before
    // hasError is asked.
    const QString decoded = utf8(bytes);
    return !utf8.hasError();
}

} // namespace

// A block never outgrows what its line index can address.
ConversationStore::ConversationStore(qsizetype blockBytes)
    : blocks_(std::min(blockBytes, kMaxPiece))
{
}

ConversationStore::~ConversationStore() = default;

void ConversationStore::Append(QByteArrayView piece)
{
    AppendAt(piece, QDateTime::currentSecsSinceEpoch());
}

void ConversationStore::AppendAt(QByteArrayView piece, qint64 secondsSinceEpoch)
{
    Q_ASSERT(piece.size() < kMaxPiece);
    blocks_.TakePacked();
    if (waiting_) {
        // The partial character joins this piece's first line when the piece completes it:
        // known before a block is sealed, which hands its joins to the packing thread.
        const qsizetype missing = waiting_->missing;
        // The size test comes first because it keeps begin() + missing within the piece. The
        // decoding then refuses continuation bytes that do not suit their lead, such as E0
        // followed by 80 80.
        if (piece.size() >= missing &&
            std::all_of(piece.begin(), piece.begin() + missing, IsUtf8Continuation) &&
            IsValidUtf8(QByteArray(waiting_->bytes).append(piece.first(missing))))
            joins_.Add(waiting_->line, waiting_->bytes);
        // Completed or not, the tail is dropped: only the piece right after it can finish the
        // character.
        waiting_.reset();
    }
    if (blocks_.MustSeal(piece.size()))
        Seal();
    // LineCount() is still the number of the piece's first line here, so this must run before the
    // index adds the piece.
    times_.Arrive(LineCount(), secondsSinceEpoch);
    index_.Add(piece, blocks_.Append(piece));
    // Only the piece's last line can end in a character that the next piece completes.
    waiting_ = FindTail(LineCount() - 1);
}

void ConversationStore::Clear()
{
    blocks_.Clear();
    index_.Clear();
    joins_.Clear();
    times_.Clear();
    // A tail kept past this point would let the next piece add a join for a line number of the
    // dropped text.
    waiting_.reset();
    copies_.Drop();
    shownStarts_.Clear();
}

QByteArray ConversationStore::Text() const
{
    QByteArray text;
    text.reserve(Size());
    blocks_.ForEach([&text](QByteArrayView bytes) {
        text.append(bytes);
        return true;
    });
    return text;
}

bool ConversationStore::WriteTo(QIODevice& device) const
{
    return blocks_.ForEach([&device](QByteArrayView bytes) {
        // A write that takes fewer bytes than asked counts as a failure, like one that returns -1.
        return device.write(bytes.data(), bytes.size()) == bytes.size();
    });
}

QByteArray ConversationStore::LineBytes(qsizetype i) const
{
    return LineBytesView(i).toByteArray();
}

QByteArrayView ConversationStore::LineBytesView(qsizetype i) const
{
    const qsizetype start = index_.Start(i);
    return blocks_.Bytes(index_.BlockOf(i), copies_).sliced(start, index_.ContentEnd(i) - start);
}

QString ConversationStore::LineText(qsizetype i) const
{
    // With "é" split as C3 and A9 over two pieces, the first line gives one byte and is shown
    // without C3, and the next is decoded from C3 A9.
    return ShownLine(LineBytesView(i), i > 0 ? joins_.GivenBy(i - 1) : QByteArrayView(),
                     int(joins_.GivenBy(i).size()));
}

qsizetype ConversationStore::BlockShownStart(qsizetype block) const
{
    // Only blocks before the asked one are measured, so the open last block is never asked for its
    // length.
    qsizetype start = 0;
    for (qsizetype b = 0; b < block; ++b)
        start += *blocks_.ShownLength(b);
    return start;
}

qsizetype ConversationStore::DisplayOffset(qsizetype line) const
{
    const qsizetype count = LineCount();
    if (count == 0)
        return 0;
    // Past the last line the answer is the end of the text: shown lines "ab" and "c" start at 0
    // and 3, and the end is 5.
    if (line >= count)
        return DisplayOffset(count - 1) + ShownLineLength(count - 1);
    const qsizetype block = index_.BlockOf(line);
    return BlockShownStart(block) +
           shownStarts_.Start(block, index_.FirstLine(block), line,
                              [this](qsizetype k) { return ShownLineLength(k); });
}

qsizetype ConversationStore::DisplaySize() const
{
    return DisplayOffset(LineCount());
}

qsizetype ConversationStore::LineAtDisplayOffset(qsizetype offset) const
{
    if (LineCount() == 0)
        return 0;
    // The block, then the line within it.
    qsizetype block = 0;
    qsizetype start = 0;
    // The last block is left out of the test, so an offset past the end falls into it. With blocks
    // of 10 and 20 shown characters, offset 10 passes the first and becomes offset 0 of the
    // second.
    for (; block + 1 < index_.BlockCount(); ++block) {
        const qsizetype length = *blocks_.ShownLength(block);
        if (start + length > offset)
            break;
        start += length;
    }
    return shownStarts_.LineAt(block, index_.FirstLine(block), index_.EndLine(block),
                               offset - start, [this](qsizetype k) { return ShownLineLength(k); });
}

std::pair<qsizetype, qsizetype> ConversationStore::BlockLines(qsizetype line) const
{
    const qsizetype block = index_.BlockOf(line);
    return {index_.FirstLine(block), index_.EndLine(block)};
}

bool ConversationStore::BlockMayHold(qsizetype line, QStringView needle) const
{
    const BlockFilter* filter = blocks_.Filter(index_.BlockOf(line));
    // Without a filter nothing can be ruled out, so the block has to be searched.
    return !filter || filter->MayHold(needle);
}

void ConversationStore::Seal()
{
    const qsizetype first = index_.FirstLine(index_.BlockCount() - 1);
    // The joins are read before StartBlock, while the block being sealed is still the index's last
    // and ends at LineCount().
    blocks_.Seal(first > 0 ? joins_.GivenBy(first - 1) : QByteArrayView(),
                 joins_.GiversIn(first, LineCount()));
    index_.StartBlock();
}

std::optional<ConversationStore::Tail> ConversationStore::FindTail(qsizetype line) const
{
    QByteArray bytes = LineBytes(line);
    // Bytes received from the line before are put back in front, as the line may begin with
    // continuation bytes that are invalid alone.
    if (line > 0)
        bytes.prepend(joins_.GivenBy(line - 1));
    // A partial character has three bytes at most, so looking further back is useless.
    const int reach = int(std::min<qsizetype>(3, bytes.size()));
    for (int k = 1; k <= reach; ++k) {
        const char c = bytes[bytes.size() - k];
        if (IsUtf8Continuation(c))
            continue;
        // After E2 82, the lead is found at k = 2 with length 3, so one byte is missing. A length
        // equal to k is a whole character, and 0 is ASCII or no lead at all.
        const int length = SequenceLength(c);
        // A text that is not UTF-8 before its end is shown as Windows-1252, whole.
        if (length > k && IsValidUtf8(QByteArrayView(bytes).first(bytes.size() - k)))
            return Tail{line, length - k, bytes.right(k)};
        return std::nullopt;
    }
    return std::nullopt;
}

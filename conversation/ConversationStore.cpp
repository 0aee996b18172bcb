// A conversation's bytes in blocks compressed once sealed, its line index and the per-line
// display decoding.
#include "conversation/ConversationStore.h"

#include "platform/Bytes.h"
#include "platform/Text.h"

#include <QDateTime>
#include <QStringDecoder>
#include <zstd.h>
#include <algorithm>
#include <cstring>

namespace {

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

// One compression and one decompression context for each thread, reused block after block.
ZSTD_CCtx* Compressor()
{
    thread_local const std::unique_ptr<ZSTD_CCtx, size_t (*)(ZSTD_CCtx*)> context(
        ZSTD_createCCtx(), ZSTD_freeCCtx);
    return context.get();
}

ZSTD_DCtx* Decompressor()
{
    thread_local const std::unique_ptr<ZSTD_DCtx, size_t (*)(ZSTD_DCtx*)> context(
        ZSTD_createDCtx(), ZSTD_freeDCtx);
    return context.get();
}

// Where a run of three bytes (the last in the low byte) lies among a block's bits.
quint32 TrigramBit(quint32 run)
{
    return (run * 0x9E3779B1u) >> 17;
}

// zstd's fastest level: on conversation text it keeps a third to a quarter of the bytes and
// compresses some 300 MB/s, decompresses some 1.2 GB/s.
constexpr int kLevel = 1;

} // namespace

// A block never outgrows what its line index can address.
ConversationStore::ConversationStore(qsizetype blockBytes)
    : blockBytes_(std::min(blockBytes, kMaxPiece))
{
    blocks_.emplace_back();
}

ConversationStore::~ConversationStore() = default;

void ConversationStore::Append(QByteArrayView piece)
{
    AppendAt(piece, QDateTime::currentSecsSinceEpoch());
}

void ConversationStore::AppendAt(QByteArrayView piece, qint64 secondsSinceEpoch)
{
    Q_ASSERT(piece.size() < kMaxPiece);
    if (blocks_.back().size > 0 && blocks_.back().size + piece.size() + 2 > blockBytes_)
        Seal();
    if (times_.empty() || times_.back().second != secondsSinceEpoch)
        times_.emplace_back(LineCount(), secondsSinceEpoch);
    Block& open = blocks_.back();
    const qsizetype base = open.size;
    const qsizetype firstLine = LineCount();
    // The open block grows by doubling, but not past the block size unless one piece does.
    const qsizetype needed = base + piece.size() + 2;
    if (open.kept.capacity() < needed)
        open.kept.reserve(std::max(needed, std::min(2 * open.kept.capacity(), blockBytes_)));
    open.kept.append(piece.data(), piece.size());
    open.kept.append("\r\n", 2);
    open.size = open.kept.size();
    size_ += piece.size() + 2;
    Index(piece, base);

    if (waiting_) {
        // The partial character joins this piece's first line when the piece completes it.
        const qsizetype missing = waiting_->missing;
        if (piece.size() >= missing &&
            std::all_of(piece.begin(), piece.begin() + missing, IsUtf8Continuation) &&
            IsValidUtf8(QByteArray(waiting_->bytes).append(piece.first(missing))))
            joins_.emplace_back(waiting_->line, waiting_->length);
        waiting_.reset();
    }
    // Only the piece's last line can end in a character that the next piece completes.
    if (LineCount() > firstLine)
        waiting_ = FindTail(LineCount() - 1);
}

void ConversationStore::Clear()
{
    blocks_.clear();
    blocks_.emplace_back();
    size_ = 0;
    copies_ = {};
    lastBlock_ = 0;
    lineEnds_.Clear();
    times_.clear();
    joins_.clear();
    waiting_.reset();
    displayStarts_.Clear();
    displayBlockStarts_.clear();
}

QByteArray ConversationStore::Text() const
{
    // Each block straight into place: saving a long conversation decompresses it once, and
    // keeps no copy of its blocks.
    QByteArray text(size_, Qt::Uninitialized);
    for (qsizetype b = 0; b < qsizetype(blocks_.size()); ++b) {
        const Block& block = blocks_[b];
        char* into = text.data() + block.firstByte;
        const auto copy = std::find_if(copies_.begin(), copies_.end(),
                                       [b](const Copy& c) { return c.block == b; });
        if (!block.packed)
            std::memcpy(into, block.kept.constData(), block.size);
        else if (copy != copies_.end())
            std::memcpy(into, copy->bytes.constData(), block.size);
        else
            ZSTD_decompressDCtx(Decompressor(), into, block.size, block.kept.constData(),
                                block.kept.size());
    }
    return text;
}

QByteArray ConversationStore::LineBytes(qsizetype i) const
{
    return LineView(i).toByteArray();
}

QByteArrayView ConversationStore::LineView(qsizetype i) const
{
    const qsizetype start = LineStart(i);
    return BlockBytes(BlockOf(i)).sliced(start, ContentEnd(i) - start);
}

QString ConversationStore::LineText(qsizetype i) const
{
    QByteArray bytes = LineBytes(i);
    if (i > 0) {
        if (const int joined = JoinedLength(i - 1))
            bytes.prepend(LineView(i - 1).last(joined));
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
    const auto shownEnd = [this](qsizetype k) {
        return displayBlockStarts_.back() + displayStarts_[k] + LineText(k).size() + 1;
    };
    for (qsizetype k = displayStarts_.Size(); k < count; ++k) {
        if (lineEnds_[k] & kFirstInBlock) {
            displayBlockStarts_.push_back(k == 0 ? 0 : shownEnd(k - 1));
            displayStarts_.Push(0);
        } else {
            displayStarts_.Push(quint32(shownEnd(k - 1) - displayBlockStarts_.back()));
        }
    }
    if (line >= count)
        return shownEnd(count - 1);
    return displayBlockStarts_[BlockOf(line)] + displayStarts_[line];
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
    // The block, then the line within it.
    const qsizetype block =
        std::max<qsizetype>(0, std::upper_bound(displayBlockStarts_.begin(),
                                                displayBlockStarts_.end(), offset) -
                                   displayBlockStarts_.begin() - 1);
    const qsizetype within = offset - displayBlockStarts_[block];
    qsizetype low = blocks_[block].firstLine;
    qsizetype high = block + 1 < qsizetype(blocks_.size()) ? blocks_[block + 1].firstLine - 1
                                                           : count - 1;
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (displayStarts_[middle] <= within)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

std::pair<qsizetype, qsizetype> ConversationStore::BlockLines(qsizetype line) const
{
    const qsizetype block = BlockOf(line);
    return {blocks_[block].firstLine, block + 1 < qsizetype(blocks_.size())
                                          ? blocks_[block + 1].firstLine
                                          : LineCount()};
}

bool ConversationStore::BlockMayHold(qsizetype line, QByteArrayView folded) const
{
    const Trigrams* bits = blocks_[BlockOf(line)].trigrams.get();
    if (!bits || folded.size() < 3)
        return true;
    quint32 run = static_cast<unsigned char>(folded[0]) << 8 |
                  static_cast<unsigned char>(folded[1]);
    for (qsizetype i = 2; i < folded.size(); ++i) {
        run = (run << 8 | static_cast<unsigned char>(folded[i])) & 0xFFFFFF;
        const quint32 bit = TrigramBit(run);
        if (!((*bits)[bit / 64] >> (bit % 64) & 1))
            return false;
    }
    return true;
}

void ConversationStore::DropCopies() const
{
    copies_ = {};
}

qsizetype ConversationStore::HeldBytes() const
{
    qsizetype held = 0;
    for (const Block& block : blocks_)
        held += block.kept.capacity();
    for (const Copy& copy : copies_)
        held += copy.bytes.capacity();
    return held;
}

qsizetype ConversationStore::CompressedBlocks() const
{
    return std::count_if(blocks_.begin(), blocks_.end(), [](const Block& b) { return b.packed; });
}

void ConversationStore::Seal()
{
    // The next block's room, taken now (a conversation that filled a block is likely to fill
    // the next), first holds the compressed bytes: no more than the block takes, so that a
    // block that does not get smaller (zstd then fails for want of room) stays as it is. Only
    // the compressed bytes are then allocated, at their size, and the sealed block's room is
    // given back whole, to be taken again by the block after: a flood leaves no holes in the heap.
    Block& block = blocks_.back();
    block.trigrams = std::make_unique<Trigrams>();
    Trigrams& bits = *block.trigrams;
    bits.fill(0);
    // The first two runs reach back before the block's start, through zero bytes: bits that
    // only make a search read a block it could have passed over.
    const auto* bytes = reinterpret_cast<const unsigned char*>(block.kept.constData());
    quint32 run = 0;
    for (qsizetype i = 0; i < block.size; ++i) {
        const unsigned char c = bytes[i];
        run = (run << 8 | AsciiLower(c)) & 0xFFFFFF;
        const quint32 bit = TrigramBit(run);
        bits[bit / 64] |= quint64(1) << (bit % 64);
    }
    QByteArray next;
    next.reserve(std::max(block.size, blockBytes_));
    next.resize(block.size);
    const size_t written = ZSTD_compressCCtx(Compressor(), next.data(), size_t(block.size),
                                             block.kept.constData(), size_t(block.size), kLevel);
    if (!ZSTD_isError(written) && qsizetype(written) < block.size) {
        block.kept = QByteArray(next.constData(), qsizetype(written));
        block.packed = true;
    } else {
        block.kept.squeeze();
    }
    // Emptied, the room stays allocated.
    next.resize(0);
    blocks_.push_back(Block{LineCount(), size_, 0, std::move(next), false, nullptr});
}

qsizetype ConversationStore::BlockOf(qsizetype line) const
{
    // Reading goes on line after line, up or down: the block of the last line, or the next
    // one either way, holds it most often.
    for (const qsizetype near : {lastBlock_, lastBlock_ + 1, lastBlock_ - 1}) {
        if (Holds(near, line))
            return lastBlock_ = near;
    }
    const auto after = std::upper_bound(
        blocks_.begin(), blocks_.end(), line,
        [](qsizetype l, const Block& block) { return l < block.firstLine; });
    return lastBlock_ = (after - blocks_.begin()) - 1;
}

bool ConversationStore::Holds(qsizetype block, qsizetype line) const
{
    const qsizetype count = qsizetype(blocks_.size());
    return block >= 0 && block < count && line >= blocks_[block].firstLine &&
           (block + 1 == count || line < blocks_[block + 1].firstLine);
}

QByteArrayView ConversationStore::BlockBytes(qsizetype block) const
{
    const Block& held = blocks_[block];
    if (!held.packed)
        return held.kept;
    if (copies_[0].block == block)
        return copies_[0].bytes;
    std::swap(copies_[0], copies_[1]);
    if (copies_[0].block != block) {
        // The copy read longest ago makes way.
        Copy& copy = copies_[0];
        copy.block = block;
        copy.bytes.resize(held.size);
        copy.bytes.squeeze();
        ZSTD_decompressDCtx(Decompressor(), copy.bytes.data(), size_t(held.size),
                            held.kept.constData(), size_t(held.kept.size()));
    }
    return copies_[0].bytes;
}

void ConversationStore::Index(QByteArrayView piece, qsizetype base)
{
    const qsizetype blockStart = blocks_.back().firstLine;
    auto push = [&](qsizetype lineEnd, bool crLf) {
        quint32 entry = quint32(lineEnd);
        if (lineEnds_.Size() == blockStart)
            entry |= kFirstInBlock;
        if (crLf)
            entry |= kEndsInCrLf;
        lineEnds_.Push(entry);
    };
    LineBreaks breaks(piece);
    while (const std::optional<LineBreak> found = breaks.Next())
        push(base + found->at + found->size, found->size == 2);
    // A CR at the very end of the piece stays a line end of its own: the added CR LF follows.
    push(base + piece.size() + 2, true);
}

std::optional<ConversationStore::Tail> ConversationStore::FindTail(qsizetype line) const
{
    QByteArray bytes = LineBytes(line);
    if (line > 0) {
        if (const int joined = JoinedLength(line - 1))
            bytes.prepend(LineView(line - 1).last(joined));
    }
    const int reach = int(std::min<qsizetype>(3, bytes.size()));
    for (int k = 1; k <= reach; ++k) {
        const char c = bytes[bytes.size() - k];
        if (IsUtf8Continuation(c))
            continue;
        const int length = SequenceLength(c);
        // A text that is not UTF-8 before its end is shown as Windows-1252, whole.
        if (length > k && IsValidUtf8(QByteArrayView(bytes).first(bytes.size() - k)))
            return Tail{line, k, length - k, bytes.right(k)};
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

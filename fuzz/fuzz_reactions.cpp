// libFuzzer target: received bytes in arbitrary chunks through the reactions over a fake window
// list, checking the line cutting against a model, window lifetimes, sent lines, nick lists and
// message delivery; a few header bytes open hundreds of windows or repeat a piece of the input.
#include "protocol/LineCutter.h"
#include "protocol/LineTests.h"
#include "protocol/Misc.h"
#include "protocol/Reactions.h"
#include "support/FakeWindows.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// The input's header, byte by byte:
//  0 which starting windows are open, 1 the nicks of their channels (OpenWindows);
//  2, 3 what a send and the join command do (Action); 4-7 the chunk boundaries (ChunkEnds);
//  8, 9 how many more windows are open, and of which kinds (OpenManyWindows);
//  10-14 which piece of the rest is repeated, and how many times (Expanded).
constexpr size_t kHeader = 15;
constexpr size_t kMaxInput = 128 * 1024;
// The received text after repeating a piece stays within 1 MiB, and within less the more
// windows are open: every line may walk the whole window list.
qsizetype MaxExpanded(int windows)
{
    return std::min<qsizetype>(1024 * 1024, 16 * 1024 * 1024 / (16 + windows));
}

void Check(bool ok, const char* property)
{
    if (!ok) {
        std::fprintf(stderr, "check failed: %s\n", property);
        std::abort();
    }
}

// The line rules, step by step: the separator is CR LF when the remaining text holds one
// anywhere, else CR; the line is the text before its first occurrence. Text after the last
// separator, and a CR that ends the text, wait for the next chunk unless more than 64 KiB wait.
class ModelCutter {
public:
    QList<QByteArray> Feed(const QByteArray& chunk)
    {
        const std::string whole = pending_ + chunk.toStdString();
        pending_.clear();
        std::string_view remaining = whole;
        // Where the remaining text's first CR LF is, in the whole text; npos once there is none.
        size_t crlf = whole.find("\r\n");
        const size_t base = whole.size();
        QList<QByteArray> lines;
        while (!remaining.empty()) {
            const size_t offset = base - remaining.size();
            if (crlf != std::string_view::npos && crlf < offset)
                crlf = whole.find("\r\n", offset);
            size_t at;
            size_t separator;
            if (crlf != std::string_view::npos) {
                at = crlf - offset;
                separator = 2;
            } else {
                at = remaining.find('\r');
                separator = 1;
                if (at == std::string_view::npos || at + 1 == remaining.size())
                    break;
            }
            lines.append(QByteArray(remaining.data(), static_cast<qsizetype>(at)));
            remaining.remove_prefix(at + separator);
        }
        if (remaining.size() <= static_cast<size_t>(LineCutter::kMaxPending))
            pending_ = std::string(remaining);
        return lines;
    }

private:
    std::string pending_;
};

// A small deterministic generator for the chunk boundaries.
struct Random {
    uint32_t state;
    uint32_t Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

// Where the received bytes are cut into chunks: chosen by one byte of mode and count and
// three bytes that start its random numbers.
std::vector<size_t> ChunkEnds(const QByteArray& text, uint8_t shape, Random random)
{
    const size_t size = static_cast<size_t>(text.size());
    const unsigned cuts = shape & 0x3f;
    std::vector<size_t> ends;
    switch (shape >> 6) {
    case 0: // anywhere
        for (unsigned i = 0; i < cuts; ++i)
            ends.push_back(random.Next() % (size + 1));
        break;
    case 1:   // after a line end, so that every chunk but the last ends in one
    case 2: { // right after a CR, splitting CR LF
        std::vector<size_t> crs;
        for (size_t i = 0; i < size; ++i)
            if (text[i] == '\r')
                crs.push_back(i);
        for (unsigned i = 0; i < cuts && !crs.empty(); ++i) {
            const size_t cr = crs[random.Next() % crs.size()];
            const bool crlf = cr + 1 < size && text[cr + 1] == '\n';
            ends.push_back(cr + ((shape >> 6) == 1 && crlf ? 2 : 1));
        }
        break;
    }
    default: // small chunks at the start
        for (size_t i = 0, at = 0; i < cuts && at < size; ++i)
            ends.push_back(at += 1 + random.Next() % 4);
        break;
    }
    ends.push_back(size);
    std::sort(ends.begin(), ends.end());
    for (size_t& end : ends)
        end = std::min(end, size);
    return ends;
}

const QByteArray kCaptions[] = {"#canal", "#Canal", "#otro", "ana"};
const QByteArray kNicks[] = {"ana", "Bob", "pepe", "Carla", "x", "[z]", "ANAS", "b0b"};

std::string FoldedKey(QByteArrayView nick)
{
    std::string folded(nick.data(), static_cast<size_t>(nick.size()));
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

// Every nick list of the run, followed through the signals its views rely on, so that each
// check looks only at the lists that changed since the last one. A long list (from a huge names
// reply) is checked once at the end instead, and before the first NICK line, as a check after
// every chunk would cost as much as the reactions many times over.
class NickListChecks {
public:
    static constexpr qsizetype kLong = 64;

    // Follows a new, empty list.
    void Follow(NickList* list)
    {
        lists_.push_back({list, 0, true});
        Followed& followed = lists_.back();
        QObject::connect(list, &NickList::rowsInserted,
                         [&followed](const QModelIndex&, int first, int last) {
                             followed.count += last - first + 1;
                             followed.changed = true;
                         });
        QObject::connect(list, &NickList::rowsRemoved,
                         [&followed](const QModelIndex&, int first, int last) {
                             followed.count -= last - first + 1;
                             followed.changed = true;
                         });
        QObject::connect(list, &NickList::dataChanged, [&followed] { followed.changed = true; });
    }
    // The list last followed was filled as an earlier one was: checking it again shows nothing.
    void SameAsBefore() { lists_.back().changed = false; }

    // Every list changed since the last check, long lists only when all is set. nickSeen: a
    // NICK line has been received, so that two entries may be equal letter case aside.
    void Run(bool nickSeen, bool all)
    {
        for (Followed& followed : lists_) {
            Check(followed.list->Count() == followed.count,
                  "a nick list changed without telling its views");
            if (followed.changed && (all || followed.count <= kLong)) {
                CheckList(*followed.list, nickSeen);
                followed.changed = false;
            }
        }
    }

private:
    struct Followed {
        NickList* list;
        qsizetype count;
        bool changed;
    };

    // Every lookup answers the first entry equal to it with a-z folded; without a NICK so far,
    // no two entries are equal that way.
    void CheckList(const NickList& list, bool nickSeen)
    {
        first_.clear();
        for (qsizetype e = 0; e < list.Count(); ++e) {
            const QByteArray entry = list.At(e);
            const auto [found, fresh] = first_.try_emplace(FoldedKey(entry), e);
            Check(fresh || nickSeen, "a nick list holds two entries equal letter case aside");
            Check(list.Find(entry) == found->second,
                  "a nick-list lookup differs from a scan of its entries");
        }
        for (const QByteArray& probe : kNicks) {
            const auto found = first_.find(FoldedKey(probe));
            Check(list.Find(probe) == (found == first_.end() ? -1 : found->second),
                  "a nick-list lookup differs from a scan of its entries");
        }
    }

    std::deque<Followed> lists_;
    std::unordered_map<std::string, qsizetype> first_;
};

// Adds a window; a channel's nick list is followed by the checks and gets the nicks chosen by
// the bits of nicks.
void AddWithNicks(FakeWindows& windows, NickListChecks& checks, WindowKind kind,
                  const QByteArray& caption, uint8_t nicks, bool filledBefore = false)
{
    FakeWindow* window = windows.Add(kind, caption);
    if (NickList* list = window->Nicks()) {
        checks.Follow(list);
        for (unsigned n = 0; n < std::size(kNicks); ++n)
            if (nicks & (1u << n))
                list->Append(kNicks[n]);
        if (filledBefore)
            checks.SameAsBefore();
    }
}

// What the fake does on a send or on the join command: nothing, the connection ends, a channel
// window is added, or a window leaves; each at most a few times.
class Action {
public:
    Action(FakeWindows& windows, NickListChecks& checks, uint8_t code)
        : windows_(windows), checks_(checks), kind_(code & 3), param_((code >> 2) & 7),
          budget_((code >> 5) + 1)
    {
    }

    void operator()()
    {
        if (kind_ == 0 || budget_ == 0)
            return;
        --budget_;
        if (kind_ == 1) {
            windows_.RemoveAll();
        } else if (kind_ == 2) {
            AddWithNicks(windows_, checks_, WindowKind::Channel,
                         kCaptions[param_ % std::size(kCaptions)], 0);
        } else if (windows_.Count() > 0) {
            windows_.Remove(windows_.At(static_cast<int>(param_) % windows_.Count()));
        }
    }

private:
    FakeWindows& windows_;
    NickListChecks& checks_;
    unsigned kind_;
    unsigned param_;
    unsigned budget_;
};

// The starting windows, oldest first, each chosen by one bit; channels get the nicks chosen
// by the bits of the second byte.
void OpenWindows(FakeWindows& windows, NickListChecks& checks, uint8_t which, uint8_t nicks)
{
    struct Start {
        WindowKind kind;
        const char* caption;
    };
    const Start starts[] = {{WindowKind::Status, "#Status"},  {WindowKind::Private, "ana"},
                            {WindowKind::Channel, "#canal"},  {WindowKind::Channel, "#Canal"},
                            {WindowKind::Private, "#Status"}, {WindowKind::Channel, "#otro"},
                            {WindowKind::Private, "Bob"},     {WindowKind::Channel, "ana"}};
    for (unsigned i = 0; i < std::size(starts); ++i) {
        if (!(which & (1u << i)))
            continue;
        AddWithNicks(windows, checks, starts[i].kind, starts[i].caption, nicks);
    }
}

// Up to about a thousand windows more, older than the starting ones, and the more the rarer:
// their number is 2 to 992, a mantissa (the low half of count) times four to the number of
// trailing ones of the high half. Their kinds are chosen by two bits of kinds each in turn.
// Numbered captions make each private and channel window its own; the others share captions
// with the starting windows.
void OpenManyWindows(FakeWindows& windows, NickListChecks& checks, uint8_t count, uint8_t kinds,
                     uint8_t nicks)
{
    const int order = 2 * std::countr_one(static_cast<uint8_t>(count >> 4)) + 1;
    const unsigned number = count == 0 ? 0 : ((16u + (count & 15)) << order) >> 4;
    // Every channel's list is filled alike, so only the first is checked.
    bool filled = false;
    for (unsigned i = 0; i < number; ++i) {
        const QByteArray numbered = QByteArray::number(i);
        switch ((kinds >> (2 * (i % 4))) & 3) {
        case 0:
            windows.Add(WindowKind::Private, "n" + numbered);
            break;
        case 1:
            AddWithNicks(windows, checks, WindowKind::Channel, "#c" + numbered, nicks, filled);
            filled = true;
            break;
        case 2:
            windows.Add(WindowKind::Status, "#Status");
            break;
        default:
            AddWithNicks(windows, checks, WindowKind::Channel,
                         kCaptions[i / 4 % std::size(kCaptions)], nicks, filled);
            filled = true;
            break;
        }
    }
}

// The received text: the rest of the input, with the piece of length header[11] that starts at
// header[10] repeated, so that long lines and huge replies come from a few bytes. The number of
// copies is 1 to 131,071, and the more the rarer: a mantissa (header[13]) times four to the
// number of trailing ones of header[12]. With header[14] nonzero each copy carries its number,
// written at that offset in the piece, so that repeated nicks and senders are all different.
// Repeated lines add 32 KiB at most; 1 MiB is for long lines.
QByteArray Expanded(const uint8_t* header, QByteArrayView rest, qsizetype maxSize)
{
    const qsizetype start = std::min<qsizetype>(header[10], rest.size());
    const qsizetype length = std::min<qsizetype>(header[11], rest.size() - start);
    if (length == 0)
        return rest.toByteArray();
    const uint32_t copies = ((256u + header[13]) << (2 * std::countr_one(header[12]))) >> 8;
    const QByteArrayView piece = rest.sliced(start, length);
    const qsizetype numberAt = header[14] == 0 ? -1 : (header[14] - 1) % (length + 1);
    // Repeated lines may each open a window, and every later line may walk them all.
    if (piece.contains('\r'))
        maxSize = std::min(maxSize, rest.size() + 32 * 1024);
    QByteArray text = rest.first(start).toByteArray();
    const QByteArrayView after = rest.sliced(start + length);
    for (uint32_t copy = 0; copy < copies; ++copy) {
        if (text.size() + length + 10 + after.size() > maxSize)
            break;
        if (numberAt < 0) {
            text.append(piece);
        } else {
            text.append(piece.first(numberAt));
            text.append(QByteArray::number(copy));
            text.append(piece.sliced(numberAt));
        }
    }
    return text.append(after);
}

} // namespace

// Equal, given that both only grew and were equal in their first from entries.
template <typename List> bool SameFrom(const List& a, const List& b, qsizetype from)
{
    return a.size() == b.size() && std::equal(a.begin() + from, a.end(), b.begin() + from);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeader || size > kHeader + kMaxInput)
        return 0;
    FakeWindows windows;
    NickListChecks nickLists;
    OpenManyWindows(windows, nickLists, data[8], data[9], data[1]);
    OpenWindows(windows, nickLists, data[0], data[1]);
    const QByteArray received =
        Expanded(data, QByteArrayView(data + kHeader, static_cast<qsizetype>(size - kHeader)),
                 MaxExpanded(windows.Count()));
    Random random{(uint32_t(data[5]) << 16 | uint32_t(data[6]) << 8 | data[7]) | 1u};
    const std::vector<size_t> ends = ChunkEnds(received, data[4], random);

    Action onSend(windows, nickLists, data[2]);
    Action onJoin(windows, nickLists, data[3]);
    windows.onSend = [&](const QByteArray& line) {
        Check(line.endsWith("\r\n") && line.indexOf("\r\n") == line.size() - 2,
              "a send is not one whole line");
        onSend();
    };
    windows.onJoinCommand = [&] { onJoin(); };
    QList<QByteArray> shown;
    windows.onAppend = [&](const FakeWindow&, QByteArrayView line) {
        if (line.startsWith('<'))
            shown.append(line.toByteArray());
    };

    Reactions reactions(windows);
    LineCutter cutter;
    ModelCutter model;
    QByteArray expectedSent;
    QList<QByteArray> expectedShown;
    bool nickSeen = false;
    size_t start = 0;
    for (const size_t end : ends) {
        if (end == start)
            continue;
        const QByteArray chunk =
            received.sliced(static_cast<qsizetype>(start), static_cast<qsizetype>(end - start));
        start = end;

        const QList<QByteArray> lines = model.Feed(chunk);
        Check(cutter.Feed(chunk) == lines, "the line cutter differs from the line rules");
        // What was sent and shown before this chunk has been checked already.
        const qsizetype sentBefore = expectedSent.size();
        const qsizetype shownBefore = expectedShown.size();
        bool nickLine = false;
        for (const QByteArray& received : lines) {
            const QByteArrayView line = WithoutLeadingColon(received);
            const ReactionSet reactionsRun = TestLine(line);
            if (reactionsRun.Has(Reaction::Registrar))
                expectedSent += "NICK pepe\r\nUSER juan \"\" \"\" :Juan Perez\r\n";
            if (reactionsRun.Has(Reaction::TratarPing))
                expectedSent += "PONG " + PingToken(line) + "\r\n";
            if (reactionsRun.Has(Reaction::TratarNick))
                nickLine = true;
            if (reactionsRun.Has(Reaction::TratarPrivmsg)) {
                const MessageFields message = ExtraerPrivmsg(line);
                expectedShown.append("<" + message.nick + "> " + message.text);
            }
        }
        // The lists as they were before the first NICK line hold no two equal entries.
        if (nickLine && !nickSeen)
            nickLists.Run(false, true);
        nickSeen = nickSeen || nickLine;

        reactions.ProcesarLineas(chunk);
        windows.FinishEvent();

        Check(SameFrom(windows.sent, expectedSent, sentBefore),
              "the lines answered are not the lines cut");
        Check(SameFrom(shown, expectedShown, shownBefore),
              "a message did not reach exactly one window");
        Check(windows.usesAfterLeaving == 0, "a window was used after it left the list");
        nickLists.Run(nickSeen, false);
    }
    nickLists.Run(nickSeen, true);
    return 0;
}

// libFuzzer target: received bytes in arbitrary chunks through the reactions over a fake window
// list, checking the line cutting against a model, window lifetimes, sent lines, nick lists,
// message delivery and what the windows' conversations return; a few header bytes open hundreds
// of windows or repeat a piece of the input, within a budget of work per run.
#include "NoCoverage.h"

#include "platform/Text.h"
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
// The received text after repeating a piece stays within 1 MiB.
constexpr qsizetype kMaxExpanded = 1024 * 1024;

// What a received text holds that the work of a run grows with.
struct Load {
    uint64_t bytes = 0;
    uint64_t lines = 0;   // CRs: every line ends in one
    uint64_t nicks = 0;   // blanks: a names reply has one before each nick
    uint64_t numbers = 0; // written into repeated pieces
};

NO_COVERAGE Load LoadOf(QByteArrayView text)
{
    return {static_cast<uint64_t>(text.size()),
            static_cast<uint64_t>(std::count(text.begin(), text.end(), '\r')),
            static_cast<uint64_t>(std::count(text.begin(), text.end(), ' ')), 0};
}

// Chunks a received text is cut into, at most (ChunkEnds).
constexpr uint64_t kMaxChunks = 64;
// A list of up to this many nicks is checked after every chunk that changed it (NickListChecks).
constexpr uint64_t kShortList = 64;
// A nick put in a list and checked there costs about as much as this many window visits.
constexpr uint64_t kVisitsPerNick = 4;
// Cutting this many bytes costs about as much as a window visit, and so does handling them in a
// window (copying a line, hashing a nick).
constexpr uint64_t kBytesPerVisit = 32;

// The windows of a run: those open at the start and those the actions may add, and how many
// nicks each channel starts with.
struct Windows {
    uint64_t count = 0;
    uint64_t nicks = 0;
};

// The work of a run at most, in window visits: every window is set up (its list filled, and
// emptied in the next run) and may be walked by every line, as may the windows opened by the
// lines before; every nick and every byte may go to every window (a long nick into each
// channel's list, a PING's token to each status window), and a short list is checked again after
// every chunk that holds a line.
uint64_t Work(const Windows& windows, const Load& load)
{
    const uint64_t walked = windows.count + load.lines;
    const uint64_t checked = std::min(kShortList, windows.nicks + load.nicks + load.lines) *
                             std::min(kMaxChunks, load.lines);
    const uint64_t perWindow = 1 + 2 * kVisitsPerNick * windows.nicks + load.lines +
                               kVisitsPerNick * load.nicks + load.bytes / kBytesPerVisit + checked;
    return load.numbers + load.bytes / kBytesPerVisit + walked * perWindow;
}

// A run's work stays within a budget, so that the fuzzing keeps its pace: with hundreds of
// windows the text stays short, and a long text or a huge reply goes with few windows. One input
// in kRareOneIn, chosen by a hash of all its bytes so that no mutation can aim at it, has a
// budget kRareTimes larger, for the biggest cases (a reply of 100,000 nicks, say).
constexpr uint64_t kWork = 32 * 1024;
constexpr uint64_t kRareOneIn = 4096;
constexpr uint64_t kRareTimes = 256;

NO_COVERAGE uint64_t Budget(const uint8_t* data, size_t size)
{
    uint64_t hash = 14695981039346656037u; // FNV-1a
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 1099511628211u;
    return hash % kRareOneIn == 0 ? kWork * kRareTimes : kWork;
}

// The most windows, up to wanted, that can be opened besides open ones and keep the work over
// load within budget. The work grows by the same amount with each window.
unsigned Affordable(Windows open, unsigned wanted, const Load& load, uint64_t budget)
{
    const uint64_t base = Work(open, load);
    ++open.count;
    const uint64_t each = Work(open, load) - base;
    return base >= budget
               ? 0
               : static_cast<unsigned>(std::min<uint64_t>(wanted, (budget - base) / each));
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
    NO_COVERAGE QList<QByteArray> Feed(const QByteArray& chunk)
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

NO_COVERAGE std::string FoldedKey(QByteArrayView nick)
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
// every chunk would cost as much as the reactions many times over. The lists outlive a run, as
// the windows are reused: each is followed from its first run on, and counts in a run only once
// it is in use.
class NickListChecks {
public:
    // A new run: no list is in use.
    void Reset() { inUse_.clear(); }

    // Follows a list that comes into use, empty.
    void Follow(NickList* list)
    {
        const auto [at, fresh] = followed_.try_emplace(list);
        Followed& followed = at->second;
        if (fresh) {
            followed.list = list;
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
            QObject::connect(list, &NickList::dataChanged,
                             [&followed] { followed.changed = true; });
        }
        followed.count = 0;
        followed.changed = true;
        inUse_.push_back(&followed);
    }
    // The list last followed was filled as an earlier one was: checking it again shows nothing.
    void SameAsBefore() { inUse_.back()->changed = false; }

    // Every list changed since the last check, long lists only when all is set. nickSeen: a
    // NICK line has been received, so that two entries may be equal letter case aside.
    NO_COVERAGE void Run(bool nickSeen, bool all)
    {
        for (Followed* followed : inUse_) {
            Check(followed->list->Count() == followed->count,
                  "a nick list changed without telling its views");
            if (followed->changed &&
                (all || followed->count <= static_cast<qsizetype>(kShortList))) {
                CheckList(*followed->list, nickSeen);
                followed->changed = false;
            }
        }
    }

private:
    struct Followed {
        NickList* list = nullptr;
        qsizetype count = 0;
        bool changed = true;
    };

    // Every lookup answers the first entry equal to it with a-z folded; without a NICK so far,
    // no two entries are equal that way.
    NO_COVERAGE void CheckList(const NickList& list, bool nickSeen)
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

    // Node-based, so that the signals' handlers keep their entry.
    std::unordered_map<NickList*, Followed> followed_;
    std::vector<Followed*> inUse_;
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
        QList<QByteArray> chosen;
        for (unsigned n = 0; n < std::size(kNicks); ++n)
            if (nicks & (1u << n))
                chosen.append(kNicks[n]);
        list->AppendMany(chosen);
        if (filledBefore)
            checks.SameAsBefore();
    }
}

// What the fake does on a send or on the join command: nothing, the connection ends, a channel
// window is added, or a window leaves; each at most a few times.
class Action {
public:
    // The windows an action of that code may add.
    static unsigned Adds(uint8_t code) { return (code & 3) == 2 ? (code >> 5) + 1 : 0; }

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

// Up to about a thousand windows more, and the more the rarer: their number is 2 to 992, a
// mantissa (the low half of count) times four to the number of trailing ones of the high half.
unsigned ManyWindows(uint8_t count)
{
    const int order = 2 * std::countr_one(static_cast<uint8_t>(count >> 4)) + 1;
    return count == 0 ? 0 : ((16u + (count & 15)) << order) >> 4;
}

// Opens number windows, older than the starting ones. Their kinds are chosen by two bits of
// kinds each in turn. Numbered captions make each private and channel window its own; the
// others share captions with the starting windows.
void OpenManyWindows(FakeWindows& windows, NickListChecks& checks, unsigned number, uint8_t kinds,
                     uint8_t nicks)
{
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
// There are fewer copies where more would take the work with windows open past budget.
QByteArray Expanded(const uint8_t* header, QByteArrayView rest, const Windows& windows,
                    uint64_t budget)
{
    const qsizetype start = std::min<qsizetype>(header[10], rest.size());
    const qsizetype length = std::min<qsizetype>(header[11], rest.size() - start);
    if (length == 0)
        return rest.toByteArray();
    const QByteArrayView piece = rest.sliced(start, length);
    const qsizetype numberAt = header[14] == 0 ? -1 : (header[14] - 1) % (length + 1);
    // The load of the text with that many copies; a number takes 6 digits at most.
    const Load once = LoadOf(rest);
    const Load each = LoadOf(piece);
    const auto load = [&](uint64_t copies) {
        const uint64_t more = copies - 1;
        return Load{once.bytes + more * (each.bytes + (numberAt < 0 ? 0 : 6)),
                    once.lines + more * each.lines, once.nicks + more * each.nicks,
                    numberAt < 0 ? 0 : copies};
    };
    const auto fits = [&](uint64_t copies) {
        const Load text = load(copies);
        return text.bytes <= static_cast<uint64_t>(kMaxExpanded) && Work(windows, text) <= budget;
    };
    // The most copies that fit, found by halving: the load grows with the copies.
    uint64_t copies = ((256u + header[13]) << (2 * std::countr_one(header[12]))) >> 8;
    if (!fits(copies)) {
        uint64_t low = 1;
        while (low + 1 < copies) {
            const uint64_t middle = low + (copies - low) / 2;
            (fits(middle) ? low : copies) = middle;
        }
        copies = low;
    }
    QByteArray text = rest.first(start).toByteArray();
    for (uint64_t copy = 0; copy < copies; ++copy) {
        if (numberAt < 0) {
            text.append(piece);
        } else {
            text.append(piece.first(numberAt));
            text.append(QByteArray::number(copy));
            text.append(piece.sliced(numberAt));
        }
    }
    return text.append(rest.sliced(start + length));
}

} // namespace

// Equal, given that both only grew and were equal in their first from entries.
template <typename List> NO_COVERAGE bool SameFrom(const List& a, const List& b, qsizetype from)
{
    return a.size() == b.size() && std::equal(a.begin() + from, a.end(), b.begin() + from);
}

// The same lines kept in blocks of a few lines, sealed and compressed, show as the conversation
// shows them, at the same shown offsets, and each line's block may hold every run of three
// characters of it, in its case and folded: a search never passes over a block holding a match.
NO_COVERAGE void CheckInSmallBlocks(const QList<QByteArray>& lines, const ConversationStore& kept)
{
    ConversationStore small(64);
    for (const QByteArray& line : lines)
        small.Append(line);
    small.FinishPacking();
    Check(small.Text() == kept.Text(), "a conversation in small blocks does not return its text");
    for (qsizetype line = 0; line < kept.LineCount(); ++line) {
        const QString shown = kept.LineText(line);
        Check(small.LineText(line) == shown &&
                  small.DisplayOffset(line) == kept.DisplayOffset(line),
              "a conversation in small blocks shows a line otherwise");
        // Folded a character at a time, as a search folds (QString's folding may lengthen a
        // character).
        QString folded;
        for (const char32_t c : shown.toUcs4()) {
            const char32_t to = QChar::toCaseFolded(c);
            folded += QString::fromUcs4(&to, 1);
        }
        for (const QString& text : {shown, folded})
            for (qsizetype at = 0; at + 3 <= text.size(); ++at)
                Check(small.BlockMayHold(line, QStringView(text).sliced(at, 3)),
                      "a block rules out a run of three characters that it holds");
    }
    Check(small.DisplaySize() == kept.DisplaySize(),
          "a conversation in small blocks shows another length");
}

// Each open window's conversation returns what was appended to it: the whole text, and every
// line as a plain split of that text at CR LF, lone CR and lone LF.
NO_COVERAGE void CheckConversations(const FakeWindows& windows)
{
    for (int i = 0; i < windows.Count(); ++i) {
        const FakeWindow& window = *windows.At(i);
        QByteArray text;
        for (const QByteArray& line : window.lines)
            text += line + "\r\n";
        const ConversationStore& kept = window.conversation;
        Check(kept.Text() == text, "a conversation does not return what was appended to it");
        qsizetype line = 0;
        for (qsizetype start = 0, at = 0; at < text.size(); ++at) {
            if (text[at] != '\r' && text[at] != '\n')
                continue;
            const QByteArrayView bytes = QByteArrayView(text).sliced(start, at - start);
            if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
                ++at;
            start = at + 1;
            Check(line < kept.LineCount() && kept.LineBytes(line) == bytes,
                  "a conversation's line is not the line appended");
            ++line;
        }
        Check(line == kept.LineCount(), "a conversation holds lines that were not appended");
        CheckInSmallBlocks(window.lines, kept);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeader || size > kHeader + kMaxInput)
        return 0;
    // The window list and the followed nick lists live from run to run, and each run starts
    // them over, so that opening hundreds of windows allocates nothing after the first time.
    static FakeWindows windows;
    static NickListChecks nickLists;
    windows.Reset();
    nickLists.Reset();

    const uint64_t budget = Budget(data, size);
    const QByteArrayView rest(data + kHeader, static_cast<qsizetype>(size - kHeader));
    // The starting windows and those the actions may add are always there.
    Windows open{static_cast<uint64_t>(std::popcount(data[0])) + Action::Adds(data[2]) +
                     Action::Adds(data[3]),
                 static_cast<uint64_t>(std::popcount(data[1]))};
    const unsigned many = Affordable(open, ManyWindows(data[8]), LoadOf(rest), budget);
    open.count += many;
    OpenManyWindows(windows, nickLists, many, data[9], data[1]);
    OpenWindows(windows, nickLists, data[0], data[1]);
    const QByteArray received = Expanded(data, rest, open, budget);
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
                expectedSent += "PONG " + WithoutBreaksOrNul(PingToken(line)) + "\r\n";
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
    CheckConversations(windows);
    return 0;
}

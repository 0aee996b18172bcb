// libFuzzer target: received bytes in arbitrary chunks through the reactions over a fake window
// list, checking the line cutting against a model, window lifetimes, sent lines, nick lists and
// message delivery.
#include "protocol/LineCutter.h"
#include "protocol/LineTests.h"
#include "protocol/Misc.h"
#include "protocol/Reactions.h"
#include "support/FakeWindows.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

constexpr size_t kHeader = 8;
constexpr size_t kMaxInput = 128 * 1024;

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

// What the fake does on a send or on the join command: nothing, the connection ends, a channel
// window is added, or a window leaves; each at most a few times.
class Action {
public:
    Action(FakeWindows& windows, uint8_t code)
        : windows_(windows), kind_(code & 3), param_((code >> 2) & 7), budget_((code >> 5) + 1)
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
            windows_.Add(WindowKind::Channel, kCaptions[param_ % std::size(kCaptions)]);
        } else if (windows_.Count() > 0) {
            windows_.Remove(windows_.At(static_cast<int>(param_) % windows_.Count()));
        }
    }

private:
    FakeWindows& windows_;
    unsigned kind_;
    unsigned param_;
    unsigned budget_;
};

// The starting windows, oldest first, each chosen by one bit; channels get the nicks chosen
// by the bits of the second byte.
void OpenWindows(FakeWindows& windows, uint8_t which, uint8_t nicks)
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
        FakeWindow* window = windows.Add(starts[i].kind, starts[i].caption);
        if (NickList* list = window->Nicks()) {
            for (unsigned n = 0; n < std::size(kNicks); ++n)
                if (nicks & (1u << n))
                    list->Append(kNicks[n]);
        }
    }
}

QByteArray Folded(const QByteArray& nick)
{
    QByteArray folded = nick;
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

// Every lookup answers the first entry equal to it with a-z folded; without a NICK so far, no
// two entries are equal that way.
void CheckNickLists(FakeWindows& windows, bool nickSeen)
{
    for (int i = 0; i < windows.Count(); ++i) {
        FakeWindow* window = windows.At(i);
        NickList* list = window->Nicks();
        if (!list)
            continue;
        const QList<QByteArray> entries = window->NickEntries();
        QHash<QByteArray, qsizetype> first;
        for (qsizetype e = 0; e < entries.size(); ++e) {
            const bool fresh = !first.contains(Folded(entries[e]));
            Check(fresh || nickSeen, "a nick list holds two entries equal letter case aside");
            if (fresh)
                first.insert(Folded(entries[e]), e);
        }
        for (const QByteArray& entry : entries)
            Check(list->Find(entry) == first.value(Folded(entry)),
                  "a nick-list lookup differs from a scan of its entries");
        for (const QByteArray& probe : kNicks)
            Check(list->Find(probe) == first.value(Folded(probe), -1),
                  "a nick-list lookup differs from a scan of its entries");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeader || size > kHeader + kMaxInput)
        return 0;
    const QByteArray received(reinterpret_cast<const char*>(data + kHeader),
                              static_cast<qsizetype>(size - kHeader));
    Random random{(uint32_t(data[5]) << 16 | uint32_t(data[6]) << 8 | data[7]) | 1u};
    const std::vector<size_t> ends = ChunkEnds(received, data[4], random);

    FakeWindows windows;
    OpenWindows(windows, data[0], data[1]);
    Action onSend(windows, data[2]);
    Action onJoin(windows, data[3]);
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
        for (const QByteArray& received : lines) {
            const QByteArrayView line = WithoutLeadingColon(received);
            const ReactionSet reactionsRun = TestLine(line);
            if (reactionsRun.Has(Reaction::Registrar))
                expectedSent += "NICK pepe\r\nUSER juan \"\" \"\" :Juan Perez\r\n";
            if (reactionsRun.Has(Reaction::TratarPing))
                expectedSent += "PONG " + PingToken(line) + "\r\n";
            if (reactionsRun.Has(Reaction::TratarNick))
                nickSeen = true;
            if (reactionsRun.Has(Reaction::TratarPrivmsg)) {
                const MessageFields message = ExtraerPrivmsg(line);
                expectedShown.append("<" + message.nick + "> " + message.text);
            }
        }

        reactions.ProcesarLineas(chunk);
        windows.FinishEvent();

        Check(windows.sent == expectedSent, "the lines answered are not the lines cut");
        Check(shown == expectedShown, "a message did not reach exactly one window");
        Check(windows.usesAfterLeaving == 0, "a window was used after it left the list");
        CheckNickLists(windows, nickSeen);
    }
    return 0;
}

// libFuzzer target: the field extractors against a word-for-word model of their cut steps, and
// the nick list against a plain scan of its entries.
#include "protocol/Misc.h"
#include "protocol/NickList.h"

#include <QByteArray>
#include <QList>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

void Check(bool ok, const char* what)
{
    if (ok)
        return;
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
}

std::string Std(const QByteArray& bytes)
{
    return bytes.toStdString();
}

// The model works as the rules are written: single-byte strings, positions from 1.
using Text = std::string;

// Position of the first occurrence of sub in s, 0 when it does not occur.
std::size_t Pos(const Text& sub, const Text& s)
{
    const std::size_t at = s.find(sub);
    return at == Text::npos ? 0 : at + 1;
}

// count characters of s from position index on, or as many as there are.
Text Copy(const Text& s, std::size_t index, std::size_t count)
{
    return index > s.size() ? Text() : s.substr(index - 1, count);
}

// s loses count characters from position index on, or as many as there are.
void Delete(Text& s, std::size_t index, std::size_t count)
{
    if (index <= s.size())
        s.erase(index - 1, count);
}

Text Trimmed(const Text& s)
{
    std::size_t first = 1;
    std::size_t last = s.size();
    while (first <= last && static_cast<unsigned char>(s[first - 1]) <= 32)
        ++first;
    while (last >= first && static_cast<unsigned char>(s[last - 1]) <= 32)
        --last;
    return Copy(s, first, last - first + 1);
}

// The cut of W at S.
Text Cut(Text& w, const Text& s)
{
    const std::size_t p = Pos(s, w);
    const Text piece = p <= 1 ? Text() : Trimmed(Copy(w, 1, p - 1));
    Delete(w, 1, p + s.size() - 1);
    return piece;
}

struct Four {
    Text out1, out2, out3, out4;
    bool operator==(const Four&) const = default;
};

Four Of(const MessageFields& f)
{
    return {Std(f.nick), Std(f.userHost), Std(f.argument), Std(f.text)};
}

Four QuitModel(Text w)
{
    Four out;
    out.out1 = Cut(w, "!");
    out.out2 = Cut(w, " QUIT");
    out.out3 = "QUIT";
    const std::size_t p = Pos(":", w);
    out.out4 = p > 0 ? Trimmed(Copy(w, p + 1, Text::npos)) : Text();
    return out;
}

Four PartModel(Text w)
{
    Four out;
    out.out1 = Cut(w, "!");
    out.out2 = Cut(w, " PART");
    const std::size_t p = Pos(":", w);
    out.out3 = p > 0 ? Trimmed(Copy(w, 1, p - 1)) : Trimmed(w);
    out.out4 = w;
    Delete(out.out4, 1, p);
    if (p > 0 && out.out3.empty()) {
        // Nothing before the ":": the channel is the first word after it.
        const Text after = Trimmed(out.out4);
        std::size_t length = 0;
        while (length < after.size() && static_cast<unsigned char>(after[length]) > 32)
            ++length;
        out.out3 = Copy(after, 1, length);
    }
    return out;
}

Four NickModel(Text w)
{
    Four out;
    out.out1 = Cut(w, "!");
    out.out2 = Cut(w, " NICK");
    out.out3 = Trimmed(w);
    const std::size_t p = Pos(":", out.out3);
    if (p > 0)
        out.out3 = Trimmed(Copy(out.out3, p + 1, Text::npos));
    return out;
}

Four PrivmsgModel(Text w)
{
    Four out;
    out.out1 = Cut(w, "!");
    out.out2 = Cut(w, " PRIVMSG");
    out.out3 = Cut(w, ":");
    out.out4 = w;
    return out;
}

Four JoinModel(Text w)
{
    Four out;
    out.out1 = Cut(w, "!");
    out.out2 = Cut(w, " JOIN");
    out.out3 = w;
    Delete(out.out3, 1, Pos(":", w));
    out.out3 = Trimmed(out.out3);
    return out;
}

Four NombresModel(Text w, const Text& callersHead)
{
    Four out;
    out.out2 = callersHead;
    out.out1 = Cut(w, " ");
    if (Pos(" = ", w) > 0)
        out.out2 = Cut(w, " = ");
    else if (Pos(" @ ", w) > 0)
        out.out2 = Cut(w, " @ ");
    out.out3 = Cut(w, ":");
    out.out4 = w;
    return out;
}

void SepararNicksModel(const Text& names, std::vector<Text>& list)
{
    Text s = Trimmed(names);
    for (std::size_t p = Pos(" ", s); p > 0; p = Pos(" ", s)) {
        list.push_back(Copy(s, 1, p - 1));
        Delete(s, 1, p);
    }
    list.push_back(s);
    for (Text& entry : list) {
        entry = Trimmed(entry);
        if (Pos("@", entry) > 0)
            Delete(entry, 1, 1);
        else if (Pos("+", entry) > 0)
            Delete(entry, 1, 1);
    }
}

void CheckSepararNicks(const QByteArray& names, const std::vector<Text>& before)
{
    QList<QByteArray> list;
    for (const Text& entry : before)
        list.append(QByteArray::fromStdString(entry));
    SepararNicks(names, list);

    std::vector<Text> expected = before;
    SepararNicksModel(Std(names), expected);
    Check(static_cast<std::size_t>(list.size()) == expected.size(), "SepararNicks count");
    for (std::size_t i = 0; i < expected.size(); ++i)
        Check(Std(list[static_cast<qsizetype>(i)]) == expected[i], "SepararNicks entry");
}

void CheckExtractors(const QByteArray& line)
{
    const Text text = Std(line);
    Check(Of(ExtraerQuit(line)) == QuitModel(text), "ExtraerQuit");
    Check(Of(ExtraerPart(line)) == PartModel(text), "ExtraerPart");
    Check(Of(ExtraerNick(line)) == NickModel(text), "ExtraerNick");
    const MessageFields privmsg = ExtraerPrivmsg(line);
    Check(Of(privmsg) == PrivmsgModel(text), "ExtraerPrivmsg");
    Check(Of(ExtraerJoin(line)) == JoinModel(text), "ExtraerJoin");

    NamesReplyFields names;
    names.head = "caller's head";
    ExtraerNombres(line, names);
    const Four got{Std(names.server), Std(names.head), Std(names.channel), Std(names.names)};
    Check(got == NombresModel(text, "caller's head"), "ExtraerNombres");

    // Once on an empty list, once on a list that already holds arbitrary entries.
    CheckSepararNicks(names.names, {});
    CheckSepararNicks(line, {Std(privmsg.nick), Std(privmsg.userHost), Std(privmsg.argument)});
}

// Reads the fuzzer's bytes as a stream of operations; zeros once they run out.
class Bytes {
public:
    Bytes(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool More() const { return at_ < size_; }
    unsigned Next() { return at_ < size_ ? data_[at_++] : 0; }

    // Few letters, in both cases and with look-alikes that must not fold ("[" and "{",
    // Latin-1 a-acute in both cases), so that case-blind matches and near misses are common.
    QByteArray Nick()
    {
        static constexpr char kLetters[] = {'a', 'A', 'b', 'B', '[', '{', '\xe1', '\xc1'};
        QByteArray nick;
        for (unsigned length = Next() % 4; length > 0; --length)
            nick.append(kLetters[Next() % sizeof kLetters]);
        return nick;
    }

    qsizetype Position(qsizetype count)
    {
        return static_cast<qsizetype>(Next() << 8 | Next()) % count;
    }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

QByteArray Folded(QByteArray nick)
{
    for (char& c : nick)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return nick;
}

// The answer of a scan of the entries: the first one equal to nick, a-z folded.
qsizetype ScanFind(const QList<QByteArray>& entries, const QByteArray& nick)
{
    const QByteArray wanted = Folded(nick);
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (Folded(entries[i]) == wanted)
            return i;
    return -1;
}

void CheckNickList(Bytes input)
{
    NickList list;
    QList<QByteArray> model;

    // A copy kept only from the list's notifications: if they are exact, it stays equal.
    QList<QByteArray> seen;
    QObject::connect(&list, &NickList::rowsInserted, [&](const QModelIndex&, int first, int last) {
        for (int row = first; row <= last; ++row)
            seen.insert(row, list.At(row));
    });
    QObject::connect(&list, &NickList::rowsRemoved, [&](const QModelIndex&, int first, int last) {
        seen.remove(first, last - first + 1);
    });
    QObject::connect(&list, &NickList::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex& to) {
                         for (int row = from.row(); row <= to.row(); ++row)
                             seen[row] = list.At(row);
                     });

    while (input.More()) {
        switch (input.Next() % 6) {
        case 0: {
            const QByteArray nick = input.Nick();
            list.Append(nick);
            model.append(nick);
            break;
        }
        case 1: {
            QList<QByteArray> nicks;
            for (unsigned n = input.Next() % 16; n > 0; --n)
                nicks.append(input.Nick());
            list.AppendMany(nicks);
            model += nicks;
            break;
        }
        case 2:
            if (!model.isEmpty()) {
                const qsizetype position = input.Position(model.size());
                list.RemoveAt(position);
                model.remove(position);
            }
            break;
        case 3:
            if (!model.isEmpty()) {
                const qsizetype position = input.Position(model.size());
                const QByteArray nick = input.Nick();
                list.ReplaceAt(position, nick);
                model[position] = nick;
            }
            break;
        case 4: {
            const QByteArray nick = input.Nick();
            Check(list.Find(nick) == ScanFind(model, nick), "NickList::Find");
            break;
        }
        case 5:
            if (input.Next() == 0) {
                list.Clear();
                model.clear();
            }
            break;
        }
        Check(list.Count() == model.size() && list.rowCount() == model.size(), "NickList count");
    }

    Check(seen == model, "NickList notifications");
    // One scan gives the first position of every nick at once.
    std::map<QByteArray, qsizetype> first;
    for (qsizetype i = 0; i < model.size(); ++i) {
        Check(list.At(i) == model[i], "NickList::At");
        first.try_emplace(Folded(model[i]), i);
    }
    for (const QByteArray& nick : model)
        Check(list.Find(nick) == first[Folded(nick)], "NickList::Find of an entry");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses what the rest is: a received line, or nick-list operations.
    if (data[0] % 2 == 0)
        CheckExtractors(
            QByteArray(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1)));
    else
        CheckNickList(Bytes(data + 1, size - 1));
    return 0;
}

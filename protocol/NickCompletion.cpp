// Completing nicks: the recent speakers, the matches in order, and cycling through them.
#include "protocol/NickCompletion.h"

#include "platform/Text.h"
#include "protocol/NickList.h"

#include <algorithm>

// Noted senders go into a ring, which is read backwards to list the distinct speakers, and
// ChannelMatches puts those still in the channel ahead of the other nicks. NickCompleter gets its
// matches from the function its caller passes. It keeps them with the word's start and the field
// it last produced, so a call that brings back that same field steps through the kept matches
// instead of searching again.
void RecentSpeakers::Note(const QByteArray& nick)
{
    senders_[next_] = nick;
    next_ = (next_ + 1) % kKept;
}

QList<QByteArray> RecentSpeakers::Nicks() const
{
    QList<QByteArray> nicks;
    for (qsizetype back = 1; back <= kKept; ++back) {
        // Adding kKept keeps the index from going negative: with next_ at 0, back 1 reads slot 63,
        // the newest, and back 64 reads slot 0.
        const QByteArray& sender = senders_[(next_ + kKept - back) % kKept];
        const auto same = [&](const QByteArray& kept) { return EqualIgnoringCase(kept, sender); };
        if (!sender.isEmpty() && std::none_of(nicks.cbegin(), nicks.cend(), same))
            nicks.append(sender);
    }
    return nicks;
}

bool StartsWithIgnoringCase(QByteArrayView nick, QByteArrayView prefix)
{
    return nick.size() >= prefix.size() && EqualIgnoringCase(nick.first(prefix.size()), prefix);
}

QList<QByteArray> ChannelMatches(QByteArrayView prefix, const NickList& list,
                                 const RecentSpeakers& recent)
{
    QList<QByteArray> matches;
    // A speaker who left the channel, or whose nick the list now spells otherwise, is offered
    // as the list has it, once.
    std::vector<qsizetype> recentPositions;
    for (const QByteArray& nick : recent.Nicks()) {
        if (!StartsWithIgnoringCase(nick, prefix))
            continue;
        if (const qsizetype position = list.Find(nick); position >= 0) {
            recentPositions.push_back(position);
            matches.append(list.At(position));
        }
    }
    // The binary search below, which leaves out the nicks already offered, needs the positions in
    // order.
    std::sort(recentPositions.begin(), recentPositions.end());
    const qsizetype count = list.Count();
    for (qsizetype i = 0; i < count; ++i) {
        if (std::binary_search(recentPositions.begin(), recentPositions.end(), i))
            continue;
        const QByteArray nick = list.At(i);
        if (StartsWithIgnoringCase(nick, prefix))
            matches.append(nick);
    }
    return matches;
}

std::optional<FieldText> NickCompleter::Complete(const FieldText& field, bool forward,
                                                 const NickMatcher& matcher)
{
    if (left_ && field == *left_ && !matches_.isEmpty()) {
        const qsizetype count = matches_.size();
        // Adding count - 1 steps back without a negative remainder: with 3 matches, index 0 goes
        // to 2.
        index_ = (index_ + (forward ? 1 : count - 1)) % count;
        return Put(field);
    }
    // Any other field starts afresh, and a failed attempt leaves no cycle to resume.
    left_.reset();
    const qsizetype caret = std::clamp<qsizetype>(field.caret, 0, field.text.size());
    qsizetype start = caret;
    while (start > 0 && !field.text[start - 1].isSpace())
        --start;
    if (start == caret)
        return std::nullopt;
    matches_ = matcher(field.text.mid(start, caret - start).toUtf8());
    if (matches_.isEmpty())
        return std::nullopt;
    wordStart_ = start;
    index_ = forward ? 0 : matches_.size() - 1;
    return Put(FieldText{field.text, caret});
}

FieldText NickCompleter::Put(const FieldText& field)
{
    QString completed = DecodeForDisplay(matches_[index_]);
    if (wordStart_ == 0)
        completed += QStringLiteral(": ");
    FieldText result;
    // The caret ends the replaced stretch: first the typed word, later the previous completion
    // with its ": ", which therefore never piles up.
    result.text = field.text.left(wordStart_) + completed + field.text.mid(field.caret);
    result.caret = wordStart_ + completed.size();
    left_ = result;
    return result;
}

// Nicks completed with Tab in a conversation's input field.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <deque>
#include <functional>
#include <optional>

class NickList;

// The nicks that spoke last in a channel, most recent first, each once (a-z case aside). Only
// the last few are kept, so noting a speaker costs the same in any channel.
class RecentSpeakers {
public:
    static constexpr qsizetype kKept = 32;

    void Note(const QByteArray& nick);
    const std::deque<QByteArray>& Nicks() const { return nicks_; }

private:
    std::deque<QByteArray> nicks_;
};

// Whether nick begins with prefix when only a-z and A-Z are folded.
bool StartsWithIgnoringCase(QByteArrayView nick, QByteArrayView prefix);

// The nicks of a channel's list that begin with prefix (a-z case aside): the recent speakers
// still in the list first, most recent first, then the others in the list's order.
QList<QByteArray> ChannelMatches(QByteArrayView prefix, const NickList& list,
                                 const RecentSpeakers& recent);

// A field's text and where its caret stands.
struct FieldText {
    QString text;
    qsizetype caret = 0;
    friend bool operator==(const FieldText&, const FieldText&) = default;
};

// Gives the nicks that complete a prefix, in the order Tab offers them.
using NickMatcher = std::function<QList<QByteArray>(QByteArrayView prefix)>;

// Tab and Shift+Tab in one field. The first Tab completes the word before the caret to its
// first match; while the field stays as the last completion left it, Tab goes on to the next
// match and Shift+Tab back, round and round. A nick completed at the start of the line gets
// ": " after it.
class NickCompleter {
public:
    // The field after the key, or nullopt where no match stands before the caret: the key
    // then moves the keyboard as usual.
    std::optional<FieldText> Complete(const FieldText& field, bool forward,
                                      const NickMatcher& matcher);

private:
    FieldText Put(const FieldText& field);

    QList<QByteArray> matches_;
    qsizetype index_ = 0;
    qsizetype wordStart_ = 0;
    std::optional<FieldText> left_; // the field as the last completion left it
};

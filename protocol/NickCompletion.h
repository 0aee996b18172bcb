// Nicks completed with Tab in a conversation's input field.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <optional>

class NickList;

// The senders of a channel's last few messages. Noting one is a single store, whatever the
// channel, since it happens for every message; the nicks are sorted out when asked for.
class RecentSpeakers {
public:
    static constexpr qsizetype kKept = 64;

    void Note(const QByteArray& nick);
    // The senders, most recent first, each once (a-z case aside).
    QList<QByteArray> Nicks() const;

private:
    std::array<QByteArray, kKept> senders_; // a ring: next_ is the oldest
    qsizetype next_ = 0;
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

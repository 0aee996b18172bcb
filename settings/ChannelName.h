// The channel chooser's decisions: what a typed channel name stands for, and where a new
// favourite goes in the sorted list.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>

// A typed name as a channel: trimmed of blanks and control characters, less one leading "#".
QByteArray ChannelName(QByteArrayView typed);

// Where a new name goes in a list sorted without regard to letter case; none when it is
// empty or the list already holds it, letter case aside.
std::optional<qsizetype> NewChannelPosition(const QStringList& sorted, const QString& name);

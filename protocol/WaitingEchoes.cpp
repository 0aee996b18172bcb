// Echoes kept until their lines are written or dropped.
#include "protocol/WaitingEchoes.h"

quint64 WaitingEchoes::Add(QByteArray echo, quint64 typedLine)
{
    waiting_.emplace(++lastTag_, Echo{std::move(echo), typedLine});
    return lastTag_;
}

std::optional<QByteArray> WaitingEchoes::Written(quint64 tag)
{
    const auto found = waiting_.find(tag);
    if (found == waiting_.end())
        return std::nullopt;
    QByteArray text = std::move(found->second.text);
    waiting_.erase(found);
    return text;
}

WaitingEchoes::Dropped WaitingEchoes::DropAll()
{
    Dropped dropped;
    std::optional<quint64> lastLine;
    // In the order added the pieces of one typed line stand together.
    for (const auto& [tag, echo] : waiting_) {
        ++dropped.pieces;
        if (echo.typedLine != lastLine)
            ++dropped.lines;
        lastLine = echo.typedLine;
    }
    waiting_.clear();
    return dropped;
}

// The lines sent from one window, brought back into its input field with Up and Down.
#pragma once

#include <QString>
#include <deque>
#include <optional>

class TypedHistory {
public:
    // Keeps at most capacity lines; the oldest go first.
    explicit TypedHistory(qsizetype capacity = 300);

    // A line was sent: it becomes the newest, and a recall in progress ends.
    void Record(const QString& line);
    // Up with the field holding current: the line before the one shown, or nullopt where the
    // oldest is shown already (or nothing was sent). The first Up keeps current as the draft.
    std::optional<QString> Older(const QString& current);
    // Down: the line after the one shown; past the newest, the draft kept by the first Up.
    // nullopt where no line is being recalled.
    std::optional<QString> Newer();

    qsizetype Count() const { return static_cast<qsizetype>(lines_.size()); }

private:
    std::deque<QString> lines_; // oldest first
    qsizetype capacity_;
    // The position of the line shown, or Count() where the field shows the draft.
    qsizetype shown_ = 0;
    QString draft_;
};

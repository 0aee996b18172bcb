// The lines typed before, per window.
#include "conversation/TypedHistory.h"

#include <algorithm>

// Older and Newer step shown_ through lines_, saving the field's text on the first step back and
// returning it past the newest line.
TypedHistory::TypedHistory(qsizetype capacity) : capacity_(std::max<qsizetype>(capacity, 1)) {}

void TypedHistory::Record(const QString& line)
{
    lines_.push_back(line);
    if (Count() > capacity_)
        lines_.pop_front();
    // Set after the pop, since shown_ must equal Count() while nothing is recalled.
    shown_ = Count();
    draft_.clear();
}

std::optional<QString> TypedHistory::Older(const QString& current)
{
    if (shown_ == 0)
        return std::nullopt;
    if (shown_ == Count())
        draft_ = current;
    return lines_[--shown_];
}

std::optional<QString> TypedHistory::Newer()
{
    if (shown_ == Count())
        return std::nullopt;
    return ++shown_ == Count() ? draft_ : lines_[shown_];
}

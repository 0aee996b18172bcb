// The conversation view's scroll bar: rows estimated from the lines' lengths place the thumb,
// so that neither a flood nor a huge line has to be laid out for it.
#include "windows/Memo.h"

#include "windows/MemoParts.h"

#include <QScrollBar>

namespace {

// Lines per block of the scroll bar's row estimates.
constexpr qsizetype kEstimateBlock = 4096;

} // namespace

void Memo::BarMoved(int value)
{
    if (settingBar_)
        return;
    barValue_ = value;
    following_ = barValue_ >= bar_->maximum();
    if (!following_)
        barTop_ = top_ = TopAtBarValue(barValue_);
    Refresh();
}

qint64 Memo::EstimatedRows(qsizetype line) const
{
    const qint64 width = store_.LineSize(line) * estimateCharWidth_;
    return std::max<qint64>(1, (width + estimateWidth_ - 1) / estimateWidth_);
}

qint64 Memo::RowsBefore(qsizetype line)
{
    const int width = std::max(1, textArea_.width() - 2 * kMargin);
    const int charWidth = std::max(1, fontMetrics().averageCharWidth());
    if (width != estimateWidth_ || charWidth != estimateCharWidth_) {
        rowsBeforeBlock_.clear();
        estimateWidth_ = width;
        estimateCharWidth_ = charWidth;
    }
    if (rowsBeforeBlock_.empty())
        rowsBeforeBlock_.push_back(0);
    // Whole blocks are summed once; lines are only added, and their bytes never change.
    const qsizetype block = line / kEstimateBlock;
    while (qsizetype(rowsBeforeBlock_.size()) <= block) {
        const qsizetype first = qsizetype(rowsBeforeBlock_.size() - 1) * kEstimateBlock;
        qint64 rows = rowsBeforeBlock_.back();
        for (qsizetype i = first; i < first + kEstimateBlock; ++i)
            rows += EstimatedRows(i);
        rowsBeforeBlock_.push_back(rows);
    }
    qint64 rows = rowsBeforeBlock_[block];
    for (qsizetype i = block * kEstimateBlock; i < line; ++i)
        rows += EstimatedRows(i);
    return rows;
}

int Memo::BarValue(Top top)
{
    if (LineCount() == 0)
        return 0;
    // The estimated rows before the line, and the share of the line's own that lies above.
    const qint64 before = RowsBefore(top.line);
    const qint64 characters = std::max<qsizetype>(1, View(top.line).text.size());
    return ToInt(before + EstimatedRows(top.line) * TopColumn(top) / characters);
}

Memo::Top Memo::TopAtBarValue(int value)
{
    if (LineCount() == 0)
        return {};
    RowsBefore(LineCount() - 1);
    const auto after =
        std::upper_bound(rowsBeforeBlock_.begin(), rowsBeforeBlock_.end(), qint64(value));
    qsizetype line = qsizetype(after - rowsBeforeBlock_.begin() - 1) * kEstimateBlock;
    qint64 before = rowsBeforeBlock_[line / kEstimateBlock];
    while (line + 1 < LineCount() && before + EstimatedRows(line) <= value)
        before += EstimatedRows(line++);
    const qint64 characters = View(line).text.size();
    return TopAtColumn(line, qsizetype((value - before) * characters / EstimatedRows(line)));
}

void Memo::BarAction(int action)
{
    // Steps and pages scroll real rows; the value the bar moved to is replaced by the one that
    // stands for the new top.
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        ScrollRows(1);
        break;
    case QAbstractSlider::SliderSingleStepSub:
        ScrollRows(-1);
        break;
    case QAbstractSlider::SliderPageStepAdd:
        ScrollRows(PageRows());
        break;
    case QAbstractSlider::SliderPageStepSub:
        ScrollRows(-PageRows());
        break;
    default:
        break;
    }
}

// What the conversation view's own files share: its sizes, and the walk over the pieces on screen.
#pragma once

#include "windows/Memo.h"

#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <climits>
#include <utility>

inline constexpr int kMargin = 3;
// Pieces laid out and kept: a screenful many times over, far fewer than a conversation holds.
inline constexpr int kKeptLayouts = 256;
// A line is laid out in pieces of at most this many characters: one takes about a millisecond
// even without a blank, where Qt takes hundreds to lay out a whole 64 KiB line without one.
inline constexpr qsizetype kPieceLength = 2048;
// Decoded lines kept, counted in pieces: half a million characters.
inline constexpr int kKeptViews = 256;

inline qreal LayoutHeight(const QTextLayout* layout)
{
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    return last.y() + last.height();
}

inline int ToInt(qsizetype value)
{
    return int(std::min<qsizetype>(value, INT_MAX));
}

// The word (or the run of other characters) around column of text: where it begins, and where
// it ends or -1 when column is at the end of text.
inline std::pair<qsizetype, qsizetype> WordAround(const QString& text, qsizetype column)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    finder.setPosition(int(column));
    const qsizetype begin = finder.isAtBoundary() ? column : finder.toPreviousBoundary();
    finder.setPosition(int(column));
    return {std::max<qsizetype>(begin, 0), finder.toNextBoundary()};
}

template <typename Visit> void Memo::ForEachVisible(Visit visit)
{
    if (LineCount() == 0)
        return;
    Top at = CurrentTop();
    qreal y = textArea_.top() + kMargin - Layout(at.line, at.piece)->lineAt(at.row).y();
    while (y < textArea_.top() + textArea_.height()) {
        const qsizetype start = View(at.line).starts[at.piece];
        QTextLayout* layout = Layout(at.line, at.piece);
        visit(at.line, start, layout, y);
        y += LayoutHeight(layout);
        if (++at.piece == PieceCount(at.line)) {
            if (++at.line == LineCount())
                break;
            at.piece = 0;
        }
    }
}

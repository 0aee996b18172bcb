// A conversation: its exact text as bytes, and a read-only view that lays out only what shows.
#pragma once

#include "conversation/ConversationStore.h"
#include "conversation/Links.h"

#include <QByteArray>
#include <QCache>
#include <QElapsedTimer>
#include <QTextLayout>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QMenu;
class QPainter;
class QScrollBar;

// The bytes are kept once; the view decodes the lines on screen when it paints and lays out
// only the pieces of them that show, so a huge line costs no more than a short one. While the
// view is at the bottom it follows new lines; scrolled up, it stays put.
// One widget with one child, its vertical scroll bar: it paints its frame and its text itself, so
// that a window costs as few widgets as it can (a hostile server can open thousands of them).
class Memo : public QWidget {
    Q_OBJECT
public:
    // A place in the shown text: a line and a character offset in it.
    struct Place {
        qsizetype line = 0;
        qsizetype column = 0;
        friend auto operator<=>(const Place&, const Place&) = default;
    };

    explicit Memo(QWidget* parent = nullptr);
    ~Memo() override;

    // The conversation: every appended piece followed by CR LF.
    QByteArray Text() const { return store_.Text(); }
    // Appends one piece; line breaks inside it are kept.
    void Append(QByteArrayView piece);
    // Appends one piece as arrived at secondsSinceEpoch: earlier talk read back from a log.
    void AppendAt(QByteArrayView piece, qint64 secondsSinceEpoch);
    // Shows the first count lines dimmed, as earlier talk; the rest as usual.
    void DimFirstLines(qsizetype count);
    void Clear();

    qsizetype LineCount() const { return store_.LineCount(); }
    // Line i exactly as the view shows it.
    QString LineText(qsizetype i) const { return store_.LineText(i); }
    const ConversationStore& Store() const { return store_; }

    // The selection, from anchor to caret (equal when nothing is selected).
    Place Anchor() const { return anchor_; }
    Place Caret() const { return caret_; }
    void Select(Place anchor, Place caret);
    QString SelectedText() const;
    void Copy() const;
    // Shows line at the top of the view, or as near the top as the end of the text allows.
    void ScrollToLine(qsizetype line);
    // The rectangle the text is painted in: inside the frame, left of the scroll bar.
    QRect TextArea() const;
    // The rectangle of a character on screen, in the view's coordinates; empty when off screen.
    QRect CharacterRect(Place place);
    Place PlaceAt(QPoint point);
    // Scrolls so that place shows, with some rows above it, unless it shows already.
    void ScrollToPlace(Place place);
    // The time each line arrived, as HH:MM in a narrow margin before it: off until asked for
    // (the context menu's "Mostrar la hora").
    bool ShowsTimes() const { return showTimes_; }
    void ShowTimes(bool show);
    // The margin's rectangle; empty while the times are not shown.
    QRect TimeMargin() const { return timeMargin_; }
    // Keeps a band of the given height free at the top of the text area, for a field that
    // stands over the conversation (the find field): no text is hidden under it. 0 frees it.
    void ReserveTop(int height);
    // The band kept free at the top; empty while none is.
    QRect TopBand() const { return topBand_; }
    // The line whose rows lie at height y (in the view's coordinates), or nullopt.
    std::optional<qsizetype> LineAtHeight(int y);

    // The link under point (in the view's coordinates), or nullopt.
    std::optional<Link> LinkAt(QPoint point);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // A tooltip over a line gives the date and time it arrived.
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The frame shows whether the view holds the keyboard.
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The first row shown: a line, a piece of it and a wrapped row within that piece.
    struct Top {
        qsizetype line = 0;
        qsizetype piece = 0;
        int row = 0;
        friend auto operator<=>(const Top&, const Top&) = default;
    };
    // A line as shown, cut into pieces of bounded length that are laid out one by one, so that
    // showing part of a very long line costs no more than showing a short one.
    struct LineView {
        QString text;
        std::vector<qsizetype> starts;
        // The links in text, found when the line is first laid out.
        std::optional<QList<Link>> links;
    };
    struct PieceKey {
        qsizetype line;
        qsizetype piece;
        friend bool operator==(const PieceKey&, const PieceKey&) = default;
        friend size_t qHash(const PieceKey& key, size_t salt = 0)
        {
            return qHashMulti(salt, key.line, key.piece);
        }
    };

    // The layout (MemoLayout.cpp): lines decoded and cut into pieces, pieces laid out, rows.
    LineView& View(qsizetype line);
    const QList<Link>& LinksOf(qsizetype line);
    QTextLayout* Layout(qsizetype line, qsizetype piece);
    qsizetype PieceCount(qsizetype line) { return qsizetype(View(line).starts.size()); }
    void ForgetLayouts();
    bool NextRow(Top& top);
    bool PreviousRow(Top& top);
    Top BottomTop();
    Top CurrentTop();
    qsizetype TopColumn(Top top);
    Top TopAtColumn(qsizetype line, qsizetype column);
    // Calls visit(line, start, layout, y) for each piece on screen (defined in MemoParts.h).
    template <typename Visit> void ForEachVisible(Visit visit);

    // The frame, the bar and the text area for the current size and style.
    struct Areas {
        QRect frame;
        QRect text;
        QRect bar;
        QRect times;
        QRect band;
    };
    Areas CurrentAreas() const;
    void PlaceBar();
    // The text area moved or changed size (the times shown or hidden, a band kept free): the
    // areas are placed and the text laid out again.
    void AreasChanged();
    // The last line may wait for the rest of a character: what was laid out of it goes.
    void ForgetLastLine();
    void PaintFrame(QPainter& painter);
    void PaintTimes(QPainter& painter);

    // Scrolling and painting (Memo.cpp).
    void ScrollRows(qsizetype rows);
    int PageRows();
    void SetTop(Top top);
    void Refresh();
    void ScheduleRefresh();
    void Relayout();
    void PaintPiece(QPainter& painter, qsizetype line, qsizetype start, QTextLayout* layout,
                    QPointF at);

    // Selecting (MemoSelection.cpp).
    void SelectAll();
    // The context menu, made when first asked for.
    QMenu* ContextMenu();

    // The scroll bar (MemoScrollBar.cpp) counts rows as estimated from each line's length, so that
    // neither a flood nor a huge line has to be laid out to place the thumb; the view itself
    // scrolls by real rows and the thumb follows it.
    qint64 EstimatedRows(qsizetype line) const;
    qint64 RowsBefore(qsizetype line);
    int BarValue(Top top);
    Top TopAtBarValue(int value);
    void BarAction(int action);
    // The user moved the thumb: the view goes where its value says.
    void BarMoved(int value);

    QScrollBar* bar_;
    // The text area as last placed, for the paths that run at every paint and scroll.
    QRect textArea_;
    QRect frame_;
    QRect timeMargin_;
    bool showTimes_ = false;
    QRect topBand_;
    qsizetype dimmedLines_ = 0;
    int reservedTop_ = 0;
    ConversationStore store_;
    QCache<qsizetype, LineView> views_;
    std::unique_ptr<LineView> hugeView_;
    qsizetype hugeLine_ = -1;
    QCache<PieceKey, QTextLayout> layouts_;
    bool following_ = true;
    Top top_;
    // The bar's value and the top it was set for: a value the user dragged to is kept while the
    // view stays where that value put it.
    int barValue_ = 0;
    Top barTop_;
    // Estimated rows before each block of lines, for the width and character width they were
    // estimated with.
    std::vector<qint64> rowsBeforeBlock_;
    int estimateWidth_ = 0;
    int estimateCharWidth_ = 0;
    QTimer refreshTimer_;
    QElapsedTimer sinceRefresh_;
    bool settingBar_ = false;
    qsizetype reportedLines_ = 0;
    Place anchor_;
    Place caret_;
    bool selecting_ = false;
    // A press on a link opens it when released without a drag.
    std::optional<Link> pressedLink_;
    QPoint pressPoint_;
    bool overLink_ = false;
    QAction* copyLink_ = nullptr;
    QString menuLink_;
    int wheelRemainder_ = 0;
    QMenu* menu_ = nullptr;
};

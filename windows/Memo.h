// A conversation: its exact text as bytes, and a read-only view that lays out only what shows.
#pragma once

#include "windows/ConversationStore.h"

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QCache>
#include <QElapsedTimer>
#include <QTextLayout>
#include <QTimer>

class QMenu;

// The bytes are kept once; the view decodes and lays out only the lines on screen when it
// paints. While the view is at the bottom it follows new lines; scrolled up, it stays put.
class Memo : public QAbstractScrollArea {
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
    // The rectangle of a character on screen, in viewport coordinates; empty when off screen.
    QRect CharacterRect(Place place);
    Place PlaceAt(QPoint point);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The first row shown: a line and a wrapped row within it.
    struct Top {
        qsizetype line = 0;
        int row = 0;
        friend auto operator<=>(const Top&, const Top&) = default;
    };

    QTextLayout* Layout(qsizetype line);
    Top BottomTop();
    Top CurrentTop();
    void ScrollRows(qsizetype rows);
    void SetTop(Top top);
    void Refresh();
    void ScheduleRefresh();
    void ForgetLayouts();
    template <typename Visit> void ForEachVisible(Visit visit);
    QString LineSlice(qsizetype line, qsizetype from, qsizetype to) const;
    void ReportSelection();

    ConversationStore store_;
    QCache<qsizetype, QTextLayout> layouts_;
    bool following_ = true;
    Top top_;
    QTimer refreshTimer_;
    QElapsedTimer sinceRefresh_;
    bool settingBar_ = false;
    qsizetype reportedLines_ = 0;
    Place anchor_;
    Place caret_;
    bool selecting_ = false;
    int wheelRemainder_ = 0;
    QMenu* menu_ = nullptr;
};

// The main window's client area and the framed windows inside it: activation, stacking,
// moving and sizing by the border, minimizing, maximizing, cascading and tiling, and the keys
// of a standard MDI frame. The order and the places are decided by ActivationOrder and
// Placement; these widgets apply them. Opening, activating and closing a window cost the same
// however many windows are open.
#pragma once

#include "area/ActivationOrder.h"
#include "area/ActivityMark.h"
#include "area/Placement.h"

#include <QBrush>
#include <QList>
#include <QPointer>
#include <QStyle>
#include <QWidget>
#include <vector>

class QStyleOptionTitleBar;
class WindowArea;

// A window inside a WindowArea: a title bar with the system menu and the minimize, maximize and
// close buttons, drawn by the style, around one widget.
class SubWindow : public QWidget {
    Q_OBJECT
public:
    SubWindow();
    ~SubWindow() override;

    // The widget shown inside the frame, unless a derived window places parts of its own
    // there; the window owns it.
    void setWidget(QWidget* widget);
    QWidget* widget() const { return widget_; }
    WindowArea* mdiArea() const;
    bool IsActive() const { return active_; }
    // The title as the title bar shows it, shortened to fit.
    QString ShownTitle() const;
    // The mark of something new, shown in the title bar's colours (the title itself stays as
    // it is) and told in the accessible description. Activating the window clears it.
    ActivityMark Mark() const { return mark_; }
    void SetMark(ActivityMark mark);
    // Showing puts the window into its area's activation order; hiding takes it out.
    void setVisible(bool visible) override;

protected:
    // Places what the window shows in body, the rectangle inside the frame and below the title
    // bar: by default the widget set. Not called while the window is minimized.
    virtual void LayOutBody(const QRect& body);
    // Places the body again, as after a resize.
    void PlaceBody();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Enter on a minimized window, which then holds the keyboard itself, restores it.
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class WindowArea;

    void SetActive(bool active);
    // The title bar's option without its text, which takes measuring to shorten.
    QStyleOptionTitleBar BarOption() const;
    QStyleOptionTitleBar TitleBarOption() const;
    // The measures that place this window in an area of the size given.
    AreaMeasures Measures(const QSize& area) const;
    int FrameWidth() const;
    int TitleBarHeight() const;
    QRect BodyRect() const;
    // Moves and sizes the window for its state (normal, minimized or maximized).
    void ApplyState(Qt::WindowStates old);
    // A maximized window's place: the whole area.
    void FillArea();
    // The border edges under a point, where a press sizes the window.
    Qt::Edges EdgesAt(const QPoint& pos) const;
    void ShowSystemMenu();

    QWidget* widget_ = nullptr;
    ActivityMark mark_ = ActivityMark::None;
    // The parts of the body that minimizing hid.
    std::vector<QPointer<QWidget>> hiddenParts_;
    bool active_ = false;
    // In the area's activation order: shown, and not hidden since.
    bool listed_ = false;
    // The widget that had the keyboard when the window was last active.
    QPointer<QWidget> lastFocus_;
    QRect normalGeometry_;
    // Minimized from maximized: restoring maximizes it again.
    bool restoreMaximized_ = false;
    // The place along the bottom while minimized, else -1.
    int minimizedSlot_ = -1;
    // What the current mouse press does: a title bar button held down, a move, or a sizing.
    QStyle::SubControl pressedButton_ = QStyle::SC_None;
    bool moving_ = false;
    Qt::Edges sizing_;
    QPoint pressAt_;
    QRect pressGeometry_;
};

class WindowArea : public QWidget {
    Q_OBJECT
public:
    enum WindowOrder { StackingOrder, ActivationHistoryOrder };

    explicit WindowArea(QWidget* parent = nullptr);
    ~WindowArea() override;

    void setBackground(const QBrush& background);
    // Puts a window into the area at the cascade's next step, made smaller where its size does
    // not fit. It is shown and activated by the caller.
    void addSubWindow(SubWindow* window);
    SubWindow* activeSubWindow() const { return order_.Active(); }
    // Activates a shown window of the area: it goes to the front and takes the keyboard.
    // nullptr leaves no window active.
    void setActiveSubWindow(SubWindow* window);
    // The shown windows: back to front, or the least recently activated first.
    QList<SubWindow*> subWindowList(WindowOrder order = StackingOrder) const;
    // The shown windows in activation order: position 0 is the one activated last.
    int subWindowCount() const { return order_.Count(); }
    SubWindow* subWindowAt(int i) const { return order_.At(i); }
    // While subWindowActivated is emitted: whether the keyboard entering one of the window's
    // parts (a click into it) activated it, rather than the program, its frame or a key.
    bool activatedFromPart() const { return activatedFromPart_; }
    // Cascades the windows that are not minimized, the active one in front.
    void cascadeSubWindows();
    // Tiles them above the minimized ones, the one activated last at the top left.
    void tileSubWindows();
    // Ctrl+Tab: the window activated before the active one; the active one goes to the end of
    // the history, so that pressing it again visits every window in turn.
    void activateNextSubWindow();
    // Ctrl+Shift+Tab: the other way round.
    void activatePreviousSubWindow();

signals:
    void subWindowActivated(SubWindow* window);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class SubWindow;

    void Join(SubWindow* window);
    // A window hidden or destroyed: out of the history; when it was the active one, the window
    // activated before it takes its place.
    void Leave(SubWindow* window, bool activateAnother);
    void FocusChanged(QWidget* now);
    // The frame became the active window of the desktop.
    void FrameActivated();
    // The window of the area that holds widget, or is it; the window of which widget is one of
    // the parts.
    SubWindow* WindowOf(QWidget* widget) const;
    SubWindow* WindowOfPart(QWidget* widget) const;
    // Activates a window whose part the keyboard entered: the keyboard stays in that part.
    void ActivateFromPart(SubWindow* window);
    static void GiveKeyboard(SubWindow* window);
    // Makes the order's active window the one shown active: the frames, the stacking, the
    // keyboard, the signal.
    void ShowActive(SubWindow* was);
    void CloseActiveSubWindow();
    // Alt+-, Ctrl+F5 and Ctrl+F10 on the active window.
    void ShowActiveSystemMenu();
    void RestoreActiveSubWindow();
    void MaximizeActiveSubWindow();
    // A window minimized takes the first free place along the bottom; restored, hidden or gone,
    // it gives it back.
    void TakeMinimizedSlot(SubWindow* window);
    void FreeMinimizedSlot(SubWindow* window);
    void PlaceMinimizedWindows();
    // The part of the area above the minimized windows.
    QRect AboveMinimizedRect(const AreaMeasures& measures) const;
    // The shown windows that are not minimized, the least recently activated first; the
    // maximized ones among them are restored, to be arranged.
    std::vector<SubWindow*> Arrangeable();

    QBrush background_;
    ActivationOrder<SubWindow*> order_;
    // The minimized windows by their place along the bottom; nullptr where a place is free.
    std::vector<SubWindow*> minimizedSlots_;
    // The cascade steps taken by new windows since the last cascade.
    int placed_ = 0;
    bool activatedFromPart_ = false;
};

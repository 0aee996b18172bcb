// The main window's client area and the framed windows inside it: activation, stacking,
// moving and sizing by the border, minimizing, maximizing and cascading. Opening, activating
// and closing a window cost the same however many windows are open.
#pragma once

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
    void changeEvent(QEvent* event) override;

private:
    friend class WindowArea;

    void SetActive(bool active);
    QStyleOptionTitleBar TitleBarOption() const;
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
    // The parts of the body that minimizing hid.
    std::vector<QPointer<QWidget>> hiddenParts_;
    bool active_ = false;
    // In the area's activation order: shown, and not hidden since.
    bool listed_ = false;
    // The widget that had the keyboard when the window was last active.
    QPointer<QWidget> lastFocus_;
    QRect normalGeometry_;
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
    // Puts a window into the area, placed below and to the right of the one placed before it.
    // It is shown and activated by the caller.
    void addSubWindow(SubWindow* window);
    SubWindow* activeSubWindow() const { return active_; }
    // Activates a shown window of the area: it goes to the front and takes the keyboard.
    // nullptr leaves no window active.
    void setActiveSubWindow(SubWindow* window);
    // The shown windows: back to front, or the least recently activated first.
    QList<SubWindow*> subWindowList(WindowOrder order = StackingOrder) const;
    void cascadeSubWindows();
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
    static void GiveKeyboard(SubWindow* window);
    void CloseActiveSubWindow();
    void PlaceMinimized(SubWindow* window);
    // Moves a window to the cascade's place after the placed ones, and counts it.
    void PlaceCascaded(SubWindow* window, int& placed) const;

    QBrush background_;
    // The windows of the area, the most recently activated last.
    std::vector<SubWindow*> history_;
    QPointer<SubWindow> active_;
    int placed_ = 0;
};

// A framed window of the main window's client area: its title bar, frame, moving, sizing,
// minimizing and maximizing, and the part of it that holds the keyboard.
#pragma once

#include "area/ActivityMark.h"
#include "area/Placement.h"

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

    // What the area tells the window or asks of it. Shown as the active window, or not:
    void SetActive(bool active);
    // The keyboard entered part, one of the window's parts: where it comes back to.
    void KeyboardEntered(QWidget* part);
    // The keyboard goes back where it was when the window was last active (or where the program
    // put it while the frame was inactive), else to the first part of the window that takes it.
    void RegainKeyboard();
    // The measures that place this window in an area of the size given.
    AreaMeasures Measures(const QSize& area) const;
    // A maximized window's place: the whole area.
    void FillArea();
    void ShowSystemMenu();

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
    // The title bar's option without its text, which takes measuring to shorten.
    QStyleOptionTitleBar BarOption() const;
    QStyleOptionTitleBar TitleBarOption() const;
    int FrameWidth() const;
    int TitleBarHeight() const;
    QRect BodyRect() const;
    // Moves and sizes the window for its state (normal, minimized or maximized).
    void ApplyState(Qt::WindowStates old);
    // The border edges under a point, where a press sizes the window.
    Qt::Edges EdgesAt(const QPoint& pos) const;

    QWidget* widget_ = nullptr;
    ActivityMark mark_ = ActivityMark::None;
    // The parts of the body that minimizing hid.
    std::vector<QPointer<QWidget>> hiddenParts_;
    bool active_ = false;
    // The widget that had the keyboard when the window was last active.
    QPointer<QWidget> lastFocus_;
    QRect normalGeometry_;
    // Minimized from maximized: restoring maximizes it again.
    bool restoreMaximized_ = false;
    // What the current mouse press does: a title bar button held down, a move, or a sizing.
    QStyle::SubControl pressedButton_ = QStyle::SC_None;
    bool moving_ = false;
    Qt::Edges sizing_;
    QPoint pressAt_;
    QRect pressGeometry_;
};

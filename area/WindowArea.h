// The main window's client area around its framed windows (SubWindow): activation, stacking,
// the minimized windows' places, cascading and tiling, and the keys of a standard MDI frame.
// The order and the places are decided by ActivationOrder and Placement; these widgets apply
// them. Opening, activating and closing a window cost the same however many windows are open.
#pragma once

#include "area/ActivationOrder.h"
#include "area/SubWindow.h"

#include <QBrush>
#include <QList>
#include <QWidget>
#include <unordered_map>
#include <unordered_set>
#include <vector>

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
    // Shows a window put into the area. Taking the keyboard, it is activated: in front, with the
    // keyboard. Otherwise, where a window is active, it goes just behind that one, which stays
    // in front with the keyboard, and comes next in Ctrl+Tab's turn.
    void showSubWindow(SubWindow* window, bool takesKeyboard);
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

    // What a window of the area tells it. Shown, it joins the activation order; hidden or
    // destroyed, it leaves it, and when it was the active one the window activated before it
    // takes its place. Minimized, it takes the first free place along the bottom; restored,
    // hidden or gone, it gives it back.
    void WindowShown(SubWindow* window);
    void WindowHidden(SubWindow* window);
    void WindowMinimized(SubWindow* window);
    void WindowRestored(SubWindow* window);

signals:
    void subWindowActivated(SubWindow* window);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void FocusChanged(QWidget* now);
    // The frame became the active window of the desktop.
    void FrameActivated();
    // The window of the area that holds widget, or is it; the window of which widget is one of
    // the parts.
    SubWindow* WindowOf(QWidget* widget) const;
    SubWindow* WindowOfPart(QWidget* widget) const;
    // Activates a window whose part the keyboard entered: the keyboard stays in that part.
    void ActivateFromPart(SubWindow* window);
    // Makes the order's active window the one shown active: the frames, the stacking, the
    // keyboard, the signal.
    void ShowActive(SubWindow* was);
    void CloseActiveSubWindow();
    // Alt+-, Ctrl+F5 and Ctrl+F10 on the active window.
    void ShowActiveSystemMenu();
    void RestoreActiveSubWindow();
    void MaximizeActiveSubWindow();
    void PlaceMinimizedWindows();
    // The part of the area above the minimized windows.
    QRect AboveMinimizedRect(const AreaMeasures& measures) const;
    // The shown windows that are not minimized, the least recently activated first; the
    // maximized ones among them are restored, to be arranged.
    std::vector<SubWindow*> Arrangeable();

    QBrush background_;
    ActivationOrder<SubWindow*> order_;
    // The windows in order_: shown, and not hidden since.
    std::unordered_set<const SubWindow*> listed_;
    // The minimized windows by their place along the bottom; nullptr where a place is free.
    std::vector<SubWindow*> minimizedSlots_;
    // Each minimized window's place.
    std::unordered_map<const SubWindow*, std::size_t> slotOf_;
    // The cascade steps taken by new windows since the last cascade.
    int placed_ = 0;
    bool activatedFromPart_ = false;
    // The window being shown behind the active one, while it is.
    SubWindow* openingBehind_ = nullptr;
};

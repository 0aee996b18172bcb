// The client area: its framed windows activated by a click, the keyboard or the program, kept in
// the order they were activated, arranged, and given the keys of a standard MDI frame.
#include "area/WindowArea.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QShortcut>
#include <algorithm>
#include <optional>
#include <utility>

WindowArea::WindowArea(QWidget* parent) : QWidget(parent)
{
    // One connection for the whole area: the window holding the newly focused widget is found
    // by walking up from that widget.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { FocusChanged(now); });
    auto shortcut = [this](QList<QKeySequence> keys, void (WindowArea::*handler)()) {
        auto* key = new QShortcut(this);
        key->setKeys(keys);
        key->setContext(Qt::WidgetWithChildrenShortcut);
        connect(key, &QShortcut::activated, this, handler);
    };
    shortcut({Qt::CTRL | Qt::Key_Tab}, &WindowArea::activateNextSubWindow);
    // Ctrl+Shift+Tab comes as Backtab with Ctrl and Shift; the X keyboard offers it to shortcuts
    // as its unshifted key, Tab, with Ctrl and Shift.
    shortcut({Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, Qt::CTRL | Qt::SHIFT | Qt::Key_Tab},
             &WindowArea::activatePreviousSubWindow);
    shortcut({Qt::CTRL | Qt::Key_F6}, &WindowArea::activateNextSubWindow);
    shortcut({Qt::CTRL | Qt::SHIFT | Qt::Key_F6}, &WindowArea::activatePreviousSubWindow);
    shortcut({Qt::CTRL | Qt::Key_F4}, &WindowArea::CloseActiveSubWindow);
    shortcut({Qt::CTRL | Qt::Key_F5}, &WindowArea::RestoreActiveSubWindow);
    shortcut({Qt::CTRL | Qt::Key_F10}, &WindowArea::MaximizeActiveSubWindow);
    shortcut({Qt::ALT | Qt::Key_Minus}, &WindowArea::ShowActiveSystemMenu);
}

WindowArea::~WindowArea()
{
    // Destroying the windows moves the focus: no longer this area's business.
    disconnect(qApp, nullptr, this, nullptr);
    // Hidden first, so that destroying each window marks nothing on screen to paint again.
    hide();
    // The windows are destroyed after this object's own parts, when they no longer find this
    // area as their parent's kind: nothing of theirs is kept.
    order_.Clear();
    listed_.clear();
    minimizedSlots_.clear();
    slotOf_.clear();
}

void WindowArea::setBackground(const QBrush& background)
{
    background_ = background;
    update();
}

void WindowArea::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), background_);
}

void WindowArea::addSubWindow(SubWindow* window)
{
    // A window inside the area, never one of the desktop's: a widget made without a parent is
    // marked as a window of its own until it gets one.
    window->setParent(this, (window->windowFlags() & ~Qt::WindowType_Mask) | Qt::SubWindow);
    const AreaMeasures measures = window->Measures(size());
    const int step = placed_++;
    // Before the area is laid out its size means nothing: the window keeps its own, and the
    // first showing cascades.
    if (!isVisible()) {
        window->move(step * measures.titleBar, step * measures.titleBar);
        return;
    }
    window->setGeometry(CascadeStep(measures, AboveMinimizedRect(measures), step, window->size()));
}

void WindowArea::showSubWindow(SubWindow* window, bool takesKeyboard)
{
    SubWindow* active = order_.Active();
    if (StackingOnOpening(takesKeyboard, active != nullptr) == NewWindowStacking::Front) {
        window->show();
        setActiveSubWindow(window);
        return;
    }
    openingBehind_ = window;
    window->show();
    openingBehind_ = nullptr;
    window->stackUnder(active);
}

void WindowArea::WindowShown(SubWindow* window)
{
    if (!listed_.insert(window).second)
        return;
    if (window == openingBehind_)
        order_.OpenBehindActive(window);
    else
        order_.Open(window);
    if (window->isMinimized())
        WindowMinimized(window);
}

void WindowArea::WindowHidden(SubWindow* window)
{
    if (listed_.erase(window) == 0)
        return;
    WindowRestored(window);
    const SubWindow* was = order_.Active();
    // The window activated before it takes its place.
    order_.Remove(window, true);
    if (window != was)
        return;
    window->SetActive(false);
    ShowActive(window);
}

void WindowArea::setActiveSubWindow(SubWindow* window)
{
    if (window && !listed_.contains(window))
        return;
    SubWindow* was = order_.Active();
    if (window == was)
        return;
    if (window)
        order_.Activate(window);
    else
        order_.Deactivate();
    ShowActive(was);
}

void WindowArea::ShowActive(SubWindow* was)
{
    SubWindow* window = order_.Active();
    if (window == was)
        return;
    if (was && listed_.contains(was))
        was->SetActive(false);
    if (window) {
        window->SetActive(true);
        window->raise();
        window->RegainKeyboard();
    }
    emit subWindowActivated(window);
}

bool WindowArea::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        FrameActivated();
    return QWidget::event(event);
}

void WindowArea::FrameActivated()
{
    // A click into a part of another window while the frame was inactive put the frame's focus
    // there before the window system activated the frame: that part was chosen, and its window
    // becomes the active one with the keyboard left in it. Otherwise the active window takes the
    // keyboard back.
    SubWindow* chosen = WindowOfPart(window()->focusWidget());
    if (chosen && listed_.contains(chosen) && chosen != order_.Active()) {
        ActivateFromPart(chosen);
        return;
    }
    if (order_.Active())
        order_.Active()->RegainKeyboard();
}

SubWindow* WindowArea::WindowOf(QWidget* widget) const
{
    for (; widget && widget != this; widget = widget->parentWidget())
        if (widget->parentWidget() == this)
            return qobject_cast<SubWindow*>(widget);
    return nullptr;
}

SubWindow* WindowArea::WindowOfPart(QWidget* widget) const
{
    SubWindow* window = WindowOf(widget);
    return window != widget ? window : nullptr;
}

void WindowArea::ActivateFromPart(SubWindow* window)
{
    // Kept through the keyboard moving inside the activation, which comes back here.
    const bool was = std::exchange(activatedFromPart_, true);
    setActiveSubWindow(window);
    activatedFromPart_ = was;
}

void WindowArea::FocusChanged(QWidget* now)
{
    SubWindow* window = WindowOf(now);
    if (!window)
        return;
    if (now == window) {
        setActiveSubWindow(window);
        return;
    }
    window->KeyboardEntered(now);
    ActivateFromPart(window);
}

QList<SubWindow*> WindowArea::subWindowList(WindowOrder order) const
{
    if (order == ActivationHistoryOrder)
        return QList<SubWindow*>(order_.LeastRecentFirst().begin(),
                                 order_.LeastRecentFirst().end());
    QList<SubWindow*> windows;
    for (QObject* child : children())
        if (auto* window = qobject_cast<SubWindow*>(child); window && listed_.contains(window))
            windows.append(window);
    return windows;
}

void WindowArea::activateNextSubWindow()
{
    SubWindow* was = order_.Active();
    order_.Next();
    ShowActive(was);
}

void WindowArea::activatePreviousSubWindow()
{
    SubWindow* was = order_.Active();
    order_.Previous();
    ShowActive(was);
}

void WindowArea::CloseActiveSubWindow()
{
    if (SubWindow* window = order_.Active())
        window->close();
}

void WindowArea::ShowActiveSystemMenu()
{
    if (SubWindow* window = order_.Active())
        window->ShowSystemMenu();
}

void WindowArea::RestoreActiveSubWindow()
{
    if (SubWindow* window = order_.Active())
        window->showNormal();
}

void WindowArea::MaximizeActiveSubWindow()
{
    if (SubWindow* window = order_.Active();
        window && (window->windowFlags() & Qt::WindowMaximizeButtonHint))
        window->showMaximized();
}

std::vector<SubWindow*> WindowArea::Arrangeable()
{
    std::vector<SubWindow*> windows;
    for (SubWindow* window : order_.LeastRecentFirst()) {
        if (window->isMinimized())
            continue;
        if (window->isMaximized())
            window->showNormal();
        windows.push_back(window);
    }
    return windows;
}

QRect WindowArea::AboveMinimizedRect(const AreaMeasures& measures) const
{
    return AboveMinimized(measures, static_cast<int>(minimizedSlots_.size()));
}

void WindowArea::cascadeSubWindows()
{
    const std::vector<SubWindow*> windows = Arrangeable();
    placed_ = static_cast<int>(windows.size());
    if (windows.empty())
        return;
    const AreaMeasures measures = windows.back()->Measures(size());
    std::vector<QSize> sizes;
    sizes.reserve(windows.size());
    for (const SubWindow* window : windows)
        sizes.push_back(window->size());
    const std::vector<QRect> places = Cascade(measures, AboveMinimizedRect(measures), sizes);
    // The least recently activated first, so that the active window ends in front.
    for (std::size_t i = 0; i < windows.size(); ++i) {
        windows[i]->setGeometry(places[i]);
        windows[i]->raise();
    }
}

void WindowArea::tileSubWindows()
{
    const std::vector<SubWindow*> windows = Arrangeable();
    if (windows.empty())
        return;
    const AreaMeasures measures = windows.back()->Measures(size());
    const std::vector<QRect> places =
        Tile(measures, AboveMinimizedRect(measures), static_cast<int>(windows.size()));
    // The one activated last takes the first place.
    for (std::size_t i = 0; i < windows.size(); ++i)
        windows[windows.size() - 1 - i]->setGeometry(places[i]);
}

void WindowArea::WindowMinimized(SubWindow* window)
{
    if (!slotOf_.contains(window)) {
        auto free = std::find(minimizedSlots_.begin(), minimizedSlots_.end(), nullptr);
        if (free == minimizedSlots_.end())
            free = minimizedSlots_.insert(free, nullptr);
        *free = window;
        slotOf_[window] = static_cast<std::size_t>(free - minimizedSlots_.begin());
    }
    PlaceMinimizedWindows();
}

void WindowArea::WindowRestored(SubWindow* window)
{
    const auto slot = slotOf_.find(window);
    if (slot == slotOf_.end())
        return;
    minimizedSlots_[slot->second] = nullptr;
    slotOf_.erase(slot);
    while (!minimizedSlots_.empty() && minimizedSlots_.back() == nullptr)
        minimizedSlots_.pop_back();
    PlaceMinimizedWindows();
}

void WindowArea::PlaceMinimizedWindows()
{
    // The places narrow when the rows would not fit, so every minimized window is placed again.
    const int used = static_cast<int>(minimizedSlots_.size());
    for (int slot = 0; slot < used; ++slot)
        if (SubWindow* window = minimizedSlots_[static_cast<std::size_t>(slot)])
            window->setGeometry(MinimizedSlot(window->Measures(size()), slot, used));
}

void WindowArea::resizeEvent(QResizeEvent*)
{
    // Every window stays within reach: maximized ones fill the area, minimized ones keep their
    // places along the bottom, the others keep their title bars inside.
    std::optional<AreaMeasures> measures;
    for (QObject* child : children()) {
        auto* window = qobject_cast<SubWindow*>(child);
        if (!window || window->isHidden() || window->isMinimized())
            continue;
        if (window->isMaximized()) {
            window->FillArea();
            continue;
        }
        if (!measures)
            measures = window->Measures(size());
        window->move(KeptInReach(*measures, window->geometry()));
    }
    PlaceMinimizedWindows();
}

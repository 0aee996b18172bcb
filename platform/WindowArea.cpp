// The client area's framed windows: drawn by the style, activated by a click, the keyboard or
// the program, kept in the order they were activated.
#include "platform/WindowArea.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QStyleOptionTitleBar>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <utility>

namespace {

// The width of a minimized window, which shows its title bar only.
constexpr int kMinimizedWidth = 160;
// The smallest size the border can give a window.
constexpr QSize kSmallest(120, 60);

// Screen readers meet each framed window as a window, named as its title bar.
QAccessibleInterface* AccessibleSubWindow(const QString& className, QObject* object)
{
    if (className == QLatin1String("SubWindow") && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

// ---- the framed window ----

SubWindow::SubWindow()
{
    // The frame paints every pixel the body leaves, so the windows below are never painted
    // for what a window covers.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

SubWindow::~SubWindow()
{
    if (WindowArea* area = mdiArea())
        area->Leave(this, active_);
}

WindowArea* SubWindow::mdiArea() const
{
    return qobject_cast<WindowArea*>(parentWidget());
}

void SubWindow::setWidget(QWidget* widget)
{
    delete widget_;
    widget_ = widget;
    widget->setParent(this);
    PlaceBody();
}

int SubWindow::FrameWidth() const
{
    return style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this);
}

int SubWindow::TitleBarHeight() const
{
    QStyleOptionTitleBar option;
    option.initFrom(this);
    option.titleBarFlags = windowFlags();
    option.titleBarState = windowState();
    return style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, this);
}

QStyleOptionTitleBar SubWindow::TitleBarOption() const
{
    QStyleOptionTitleBar option;
    option.initFrom(this);
    option.subControls = QStyle::SC_All;
    option.titleBarFlags = windowFlags();
    option.titleBarState = windowState();
    option.icon = windowIcon();
    option.rect = QRect(0, 0, width(), TitleBarHeight());
    if (active_) {
        option.state |= QStyle::State_Active;
        option.titleBarState |= QStyle::State_Active;
        option.palette.setCurrentColorGroup(QPalette::Active);
    } else {
        option.state &= ~QStyle::State_Active;
        option.palette.setCurrentColorGroup(QPalette::Inactive);
    }
    if (pressedButton_ != QStyle::SC_None) {
        option.activeSubControls = pressedButton_;
        option.state |= QStyle::State_Sunken;
    }
    // The title as it stands: no part of it is taken for a mark of unsaved changes.
    const int room =
        style()
            ->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarLabel, this)
            .width();
    option.text = option.fontMetrics.elidedText(windowTitle(), Qt::ElideRight, room);
    return option;
}

QString SubWindow::ShownTitle() const
{
    return TitleBarOption().text;
}

QRect SubWindow::BodyRect() const
{
    const int frame = FrameWidth();
    const int title = TitleBarHeight();
    return QRect(frame, title, std::max(0, width() - 2 * frame),
                 std::max(0, height() - title - frame));
}

void SubWindow::PlaceBody()
{
    if (!isMinimized())
        LayOutBody(BodyRect());
}

void SubWindow::LayOutBody(const QRect& body)
{
    if (widget_)
        widget_->setGeometry(body);
}

void SubWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.lineWidth = FrameWidth();
    if (active_)
        frame.state |= QStyle::State_Active;
    else
        frame.state &= ~QStyle::State_Active;
    style()->drawPrimitive(QStyle::PE_FrameWindow, &frame, &painter, this);
    const QStyleOptionTitleBar bar = TitleBarOption();
    style()->drawComplexControl(QStyle::CC_TitleBar, &bar, &painter, this);
}

void SubWindow::resizeEvent(QResizeEvent*)
{
    PlaceBody();
}

void SubWindow::SetActive(bool active)
{
    if (active_ == active)
        return;
    active_ = active;
    // Only the frame changes: the body is not painted again.
    QRegion frame(rect());
    if (!isMinimized())
        frame -= BodyRect();
    update(frame);
}

Qt::Edges SubWindow::EdgesAt(const QPoint& pos) const
{
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        return {};
    const int grip = std::max(FrameWidth(), 4);
    Qt::Edges edges;
    if (pos.x() < grip)
        edges |= Qt::LeftEdge;
    else if (pos.x() >= width() - grip)
        edges |= Qt::RightEdge;
    if (pos.y() < grip)
        edges |= Qt::TopEdge;
    else if (pos.y() >= height() - grip)
        edges |= Qt::BottomEdge;
    return edges;
}

void SubWindow::mousePressEvent(QMouseEvent* event)
{
    if (WindowArea* area = mdiArea())
        area->setActiveSubWindow(this);
    if (event->button() != Qt::LeftButton)
        return;
    pressAt_ = event->globalPosition().toPoint();
    pressGeometry_ = geometry();
    sizing_ = EdgesAt(event->position().toPoint());
    if (sizing_ || event->position().y() >= TitleBarHeight())
        return;
    const QStyleOptionTitleBar bar = TitleBarOption();
    const QStyle::SubControl control = style()->hitTestComplexControl(
        QStyle::CC_TitleBar, &bar, event->position().toPoint(), this);
    switch (control) {
    case QStyle::SC_TitleBarSysMenu:
        ShowSystemMenu();
        break;
    case QStyle::SC_TitleBarMinButton:
    case QStyle::SC_TitleBarMaxButton:
    case QStyle::SC_TitleBarNormalButton:
    case QStyle::SC_TitleBarCloseButton:
        pressedButton_ = control;
        update(bar.rect);
        break;
    default:
        moving_ = !isMaximized();
    }
}

void SubWindow::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint moved = event->globalPosition().toPoint() - pressAt_;
    if (moving_) {
        QPoint to = pressGeometry_.topLeft() + moved;
        // The title bar stays within reach.
        if (const WindowArea* area = mdiArea()) {
            const int title = TitleBarHeight();
            to.setX(
                std::clamp(to.x(), 2 * title - width(), std::max(0, area->width() - 2 * title)));
            to.setY(std::clamp(to.y(), 0, std::max(0, area->height() - title)));
        }
        move(to);
        return;
    }
    if (sizing_) {
        QRect to = pressGeometry_;
        if (sizing_ & Qt::LeftEdge)
            to.setLeft(std::min(to.left() + moved.x(), to.right() - kSmallest.width()));
        if (sizing_ & Qt::RightEdge)
            to.setRight(std::max(to.right() + moved.x(), to.left() + kSmallest.width()));
        if (sizing_ & Qt::TopEdge)
            to.setTop(std::min(to.top() + moved.y(), to.bottom() - kSmallest.height()));
        if (sizing_ & Qt::BottomEdge)
            to.setBottom(std::max(to.bottom() + moved.y(), to.top() + kSmallest.height()));
        setGeometry(to);
        return;
    }
    if (pressedButton_ != QStyle::SC_None)
        return;
    const Qt::Edges edges = EdgesAt(event->position().toPoint());
    if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
        setCursor(Qt::SizeFDiagCursor);
    else if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
        setCursor(Qt::SizeBDiagCursor);
    else if (edges & (Qt::LeftEdge | Qt::RightEdge))
        setCursor(Qt::SizeHorCursor);
    else if (edges)
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
}

void SubWindow::mouseReleaseEvent(QMouseEvent* event)
{
    moving_ = false;
    sizing_ = {};
    const QStyle::SubControl pressed = std::exchange(pressedButton_, QStyle::SC_None);
    if (pressed == QStyle::SC_None || event->button() != Qt::LeftButton)
        return;
    const QStyleOptionTitleBar bar = TitleBarOption();
    update(bar.rect);
    if (style()->hitTestComplexControl(QStyle::CC_TitleBar, &bar, event->position().toPoint(),
                                       this) != pressed)
        return;
    if (pressed == QStyle::SC_TitleBarMinButton)
        showMinimized();
    else if (pressed == QStyle::SC_TitleBarMaxButton)
        showMaximized();
    else if (pressed == QStyle::SC_TitleBarNormalButton)
        showNormal();
    else
        close();
}

void SubWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || event->position().y() >= TitleBarHeight())
        return;
    const QStyleOptionTitleBar bar = TitleBarOption();
    if (style()->hitTestComplexControl(QStyle::CC_TitleBar, &bar, event->position().toPoint(),
                                       this) != QStyle::SC_TitleBarLabel)
        return;
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        showNormal();
    else if (windowFlags() & Qt::WindowMaximizeButtonHint)
        showMaximized();
}

void SubWindow::ShowSystemMenu()
{
    // A popup, not a menu run in a loop of its own: the window may go away while the menu is
    // open (the connection ends), and the menu, its child, goes with it.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool normal = !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized));
    menu->addAction(QStringLiteral("&Restaurar"), this, &QWidget::showNormal)->setEnabled(!normal);
    if (windowFlags() & Qt::WindowMinimizeButtonHint)
        menu->addAction(QStringLiteral("Mi&nimizar"), this, &QWidget::showMinimized)
            ->setEnabled(!isMinimized());
    if (windowFlags() & Qt::WindowMaximizeButtonHint)
        menu->addAction(QStringLiteral("Ma&ximizar"), this, &QWidget::showMaximized)
            ->setEnabled(!isMaximized());
    menu->addSeparator();
    menu->addAction(QStringLiteral("&Cerrar"), this, &QWidget::close);
    menu->popup(mapToGlobal(QPoint(0, TitleBarHeight())));
}

void SubWindow::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowStateChange:
        if (const auto* change = static_cast<QWindowStateChangeEvent*>(event);
            !change->isOverride())
            ApplyState(change->oldState());
        break;
    case QEvent::WindowTitleChange:
        update(0, 0, width(), TitleBarHeight());
        break;
    case QEvent::StyleChange:
    case QEvent::FontChange:
        PlaceBody();
        update();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

void SubWindow::ApplyState(Qt::WindowStates old)
{
    const Qt::WindowStates special = Qt::WindowMinimized | Qt::WindowMaximized;
    if (!(old & special))
        normalGeometry_ = geometry();
    WindowArea* area = mdiArea();
    if (isMinimized()) {
        // A minimized window shows its title bar only: the parts of its body go, and come
        // back as they were when it is restored. The keyboard moves to the frame first, so
        // that it does not wander from part to part as they go; the part that had it is kept.
        if (QWidget* focused = QApplication::focusWidget();
            focused && focused != this && isAncestorOf(focused)) {
            lastFocus_ = focused;
            setFocus(Qt::OtherFocusReason);
        }
        for (QWidget* part : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!part->isWindow() && !part->isHidden()) {
                part->hide();
                hiddenParts_.emplace_back(part);
            }
        }
        resize(kMinimizedWidth, TitleBarHeight() + FrameWidth());
        if (area)
            area->PlaceMinimized(this);
    } else {
        for (const QPointer<QWidget>& part : std::exchange(hiddenParts_, {}))
            if (part)
                part->show();
        PlaceBody();
        // The parts went while minimized, and the keyboard with them: it comes back to them.
        if (active_)
            WindowArea::GiveKeyboard(this);
        if (isMaximized() && area)
            FillArea();
        else if (old & special)
            setGeometry(normalGeometry_);
    }
    update();
}

void SubWindow::FillArea()
{
    setGeometry(mdiArea()->rect());
    // Giving a widget a geometry clears its maximized mark, which the window keeps.
    if (!isMaximized())
        overrideWindowState(windowState() | Qt::WindowMaximized);
}

void SubWindow::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    WindowArea* area = mdiArea();
    if (!area)
        return;
    // A shown window takes part in the activation order; a hidden one leaves it, and the window
    // activated before it takes its place.
    if (visible && !listed_)
        area->Join(this);
    else if (!visible && listed_)
        area->Leave(this, true);
}

// ---- the area ----

WindowArea::WindowArea(QWidget* parent) : QWidget(parent)
{
    static const bool accessible = [] {
        QAccessible::installFactory(AccessibleSubWindow);
        return true;
    }();
    Q_UNUSED(accessible);
    // One connection for the whole area: the window holding the newly focused widget is found
    // by walking up from that widget.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { FocusChanged(now); });
    auto shortcut = [this](QKeyCombination keys, void (WindowArea::*handler)()) {
        auto* key = new QShortcut(QKeySequence(keys), this);
        key->setContext(Qt::WidgetWithChildrenShortcut);
        connect(key, &QShortcut::activated, this, handler);
    };
    shortcut(Qt::CTRL | Qt::Key_Tab, &WindowArea::activateNextSubWindow);
    shortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, &WindowArea::activatePreviousSubWindow);
    shortcut(Qt::CTRL | Qt::Key_F4, &WindowArea::CloseActiveSubWindow);
}

WindowArea::~WindowArea()
{
    // Destroying the windows moves the focus: no longer this area's business.
    disconnect(qApp, nullptr, this, nullptr);
    // Hidden first, so that destroying each window marks nothing on screen to paint again.
    hide();
    // The windows are destroyed after this object's own parts: they must not reach back.
    for (SubWindow* window : history_)
        window->listed_ = false;
    history_.clear();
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
    PlaceCascaded(window, placed_);
}

void WindowArea::PlaceCascaded(SubWindow* window, int& placed) const
{
    // Each window a title bar lower and further right than the one placed before, back at the
    // top left when it would not fit.
    const int step = window->TitleBarHeight();
    QPoint at(placed * step, placed * step);
    if (at.x() + window->width() > width() || at.y() + window->height() > height()) {
        placed = 0;
        at = QPoint(0, 0);
    }
    ++placed;
    window->move(at);
}

void WindowArea::Join(SubWindow* window)
{
    window->listed_ = true;
    history_.push_back(window);
}

void WindowArea::Leave(SubWindow* window, bool activateAnother)
{
    if (!window->listed_)
        return;
    window->listed_ = false;
    const auto found = std::find(history_.rbegin(), history_.rend(), window);
    if (found != history_.rend())
        history_.erase(std::next(found).base());
    if (window != active_)
        return;
    window->SetActive(false);
    active_ = nullptr;
    if (activateAnother && !history_.empty())
        setActiveSubWindow(history_.back());
    else
        emit subWindowActivated(nullptr);
}

void WindowArea::setActiveSubWindow(SubWindow* window)
{
    if (window && (!window->listed_ || window->mdiArea() != this))
        return;
    if (window == active_)
        return;
    if (active_)
        active_->SetActive(false);
    active_ = window;
    if (window) {
        const auto found = std::find(history_.rbegin(), history_.rend(), window);
        std::rotate(std::next(found).base(), found.base(), history_.end());
        window->SetActive(true);
        window->raise();
        GiveKeyboard(window);
    }
    emit subWindowActivated(window);
}

bool WindowArea::event(QEvent* event)
{
    // When the frame becomes the active window again, the active window takes the keyboard.
    if (event->type() == QEvent::WindowActivate && active_)
        GiveKeyboard(active_);
    return QWidget::event(event);
}

void WindowArea::GiveKeyboard(SubWindow* window)
{
    // The keyboard goes back where it was when the window was last active (or where the program
    // put it while the frame was inactive), else to the first part of the window that takes it.
    // The frame itself holds the keyboard only while none of its parts shows (minimized).
    const auto inPart = [window](const QWidget* widget) {
        return widget && widget != window && window->isAncestorOf(widget);
    };
    if (inPart(QApplication::focusWidget()))
        return;
    QWidget* kept = window->window()->focusWidget();
    if (!inPart(kept) || !kept->isVisibleTo(window))
        kept = window->lastFocus_;
    if (kept && kept->isVisibleTo(window)) {
        kept->setFocus(Qt::ActiveWindowFocusReason);
        return;
    }
    for (QWidget* part = window->nextInFocusChain(); part != window;
         part = part->nextInFocusChain()) {
        if (!window->isAncestorOf(part))
            break;
        if (part->isVisibleTo(window) && part->isEnabled() &&
            (part->focusPolicy() & Qt::TabFocus)) {
            part->setFocus(Qt::ActiveWindowFocusReason);
            return;
        }
    }
    window->setFocus(Qt::ActiveWindowFocusReason);
}

void WindowArea::FocusChanged(QWidget* now)
{
    for (QWidget* widget = now; widget && widget != this; widget = widget->parentWidget()) {
        if (widget->parentWidget() != this)
            continue;
        if (auto* window = qobject_cast<SubWindow*>(widget)) {
            if (now != window)
                window->lastFocus_ = now;
            setActiveSubWindow(window);
        }
        return;
    }
}

QList<SubWindow*> WindowArea::subWindowList(WindowOrder order) const
{
    if (order == ActivationHistoryOrder)
        return QList<SubWindow*>(history_.begin(), history_.end());
    QList<SubWindow*> windows;
    for (QObject* child : children())
        if (auto* window = qobject_cast<SubWindow*>(child); window && window->listed_)
            windows.append(window);
    return windows;
}

void WindowArea::activateNextSubWindow()
{
    if (history_.size() < 2)
        return;
    SubWindow* current = history_.back();
    history_.pop_back();
    history_.insert(history_.begin(), current);
    setActiveSubWindow(history_.back());
}

void WindowArea::activatePreviousSubWindow()
{
    if (history_.size() >= 2)
        setActiveSubWindow(history_.front());
}

void WindowArea::CloseActiveSubWindow()
{
    if (active_)
        active_->close();
}

void WindowArea::cascadeSubWindows()
{
    // The least recently activated first, so that the active window ends in front.
    const std::vector<SubWindow*> windows = history_;
    int placed = 0;
    for (SubWindow* window : windows) {
        if (window->isMinimized())
            continue;
        if (window->isMaximized())
            window->showNormal();
        PlaceCascaded(window, placed);
        window->raise();
    }
    placed_ = placed;
}

void WindowArea::PlaceMinimized(SubWindow* window)
{
    // The first place of the bottom rows that no other minimized window holds.
    const int rowHeight = window->height();
    const int columns = std::max(1, width() / kMinimizedWidth);
    std::vector<QPoint> taken;
    for (QObject* child : children())
        if (auto* other = qobject_cast<SubWindow*>(child);
            other && other != window && other->isMinimized() && !other->isHidden())
            taken.push_back(other->pos());
    for (int slot = 0;; ++slot) {
        const QPoint at((slot % columns) * kMinimizedWidth,
                        height() - (slot / columns + 1) * rowHeight);
        if (std::find(taken.begin(), taken.end(), at) == taken.end()) {
            window->move(at);
            return;
        }
    }
}

void WindowArea::resizeEvent(QResizeEvent*)
{
    std::vector<SubWindow*> minimized;
    for (QObject* child : children()) {
        auto* window = qobject_cast<SubWindow*>(child);
        if (!window)
            continue;
        if (window->isMaximized())
            window->FillArea();
        else if (window->isMinimized())
            minimized.push_back(window);
    }
    // Minimized windows keep their order along the bottom.
    for (SubWindow* window : minimized)
        window->move(-kMinimizedWidth, 0);
    for (SubWindow* window : minimized)
        PlaceMinimized(window);
}

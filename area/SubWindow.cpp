// The framed window: drawn by the style, moved and sized by its title bar and border,
// minimized and maximized, with its system menu; it tells its area what the area keeps.
#include "area/SubWindow.h"

#include "area/WindowArea.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionTitleBar>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <utility>

namespace {

// The width of a minimized window, which shows its title bar only.
constexpr int kMinimizedWidth = 160;
// The smallest size the border can give a window.
constexpr QSize kSmallest(120, 60);
// The rows of text below the title bar that placing a window leaves it at least.
constexpr int kSmallestRows = 6;

// Screen readers meet each framed window as a window, named as its title bar.
QAccessibleInterface* AccessibleSubWindow(const QString& className, QObject* object)
{
    if (className == QLatin1String("SubWindow") && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

SubWindow::SubWindow()
{
    // The frame paints every pixel the body leaves, so the windows below are never painted
    // for what a window covers.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    static const bool accessible = [] {
        QAccessible::installFactory(AccessibleSubWindow);
        return true;
    }();
    Q_UNUSED(accessible);
}

SubWindow::~SubWindow()
{
    if (WindowArea* area = mdiArea())
        area->WindowHidden(this);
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

QStyleOptionTitleBar SubWindow::BarOption() const
{
    QStyleOptionTitleBar option;
    option.initFrom(this);
    option.subControls = QStyle::SC_All;
    option.titleBarFlags = windowFlags();
    option.titleBarState = windowState();
    option.icon = windowIcon();
    option.rect = QRect(0, 0, width(), TitleBarHeight());
    return option;
}

AreaMeasures SubWindow::Measures(const QSize& area) const
{
    AreaMeasures measures;
    measures.area = area;
    measures.titleBar = TitleBarHeight();
    QStyleOptionTitleBar option = BarOption();
    // Where the caption lies in a window of normal state, wide enough for all its buttons.
    option.titleBarState = Qt::WindowNoState;
    option.rect.setWidth(std::max(width(), kMinimizedWidth));
    const QRect caption =
        style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarLabel, this);
    measures.captionLeft = caption.left();
    measures.captionRight = option.rect.width() - caption.right() - 1;
    measures.grab = 2 * measures.titleBar;
    measures.smallest = QSize(kSmallest.width(), measures.titleBar + FrameWidth() +
                                                     kSmallestRows * fontMetrics().height());
    measures.minimized = QSize(kMinimizedWidth, measures.titleBar + FrameWidth());
    return measures;
}

namespace {

// An inactive title bar with something new: its caption in the highlight colour; for a message
// for the user, dark on a warm bar that no active bar is mistaken for.
void MarkColours(QPalette& palette, ActivityMark mark)
{
    if (mark == ActivityMark::None)
        return;
    const bool forUser = mark == ActivityMark::ForUser;
    const QColor text = forUser ? QColor(0x60, 0x20, 0x00)
                                : palette.color(QPalette::Active, QPalette::Highlight).darker(140);
    palette.setColor(QPalette::Inactive, QPalette::Text, text);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, text);
    if (forUser)
        palette.setColor(QPalette::Inactive, QPalette::Window, QColor(0xff, 0xc8, 0x70));
}

} // namespace

QStyleOptionTitleBar SubWindow::TitleBarOption() const
{
    QStyleOptionTitleBar option = BarOption();
    if (active_) {
        option.state |= QStyle::State_Active;
        option.titleBarState |= QStyle::State_Active;
        option.palette.setCurrentColorGroup(QPalette::Active);
    } else {
        option.state &= ~QStyle::State_Active;
        option.palette.setCurrentColorGroup(QPalette::Inactive);
        MarkColours(option.palette, mark_);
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
    if (active)
        SetMark(ActivityMark::None);
    // Only the frame changes: the body is not painted again.
    QRegion frame(rect());
    if (!isMinimized())
        frame -= BodyRect();
    update(frame);
}

void SubWindow::SetMark(ActivityMark mark)
{
    if (mark_ == mark)
        return;
    mark_ = mark;
    setAccessibleDescription(MarkDescription(mark));
    update(0, 0, width(), TitleBarHeight());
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
        if (const WindowArea* area = mdiArea())
            to = KeptInReach(Measures(area->size()), QRect(to, size()));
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
        if (const WindowArea* area = mdiArea())
            to = SizedInReach(Measures(area->size()), to, sizing_);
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

void SubWindow::keyPressEvent(QKeyEvent* event)
{
    if (isMinimized() && !(event->modifiers() & ~Qt::KeypadModifier) &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        showNormal();
        return;
    }
    QWidget::keyPressEvent(event);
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
        restoreMaximized_ = (old | windowState()) & Qt::WindowMaximized;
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
        // Minimized only: whether it comes back maximized is kept apart.
        overrideWindowState(Qt::WindowMinimized);
        if (area && !isHidden())
            area->WindowMinimized(this);
        else
            resize(Measures(size()).minimized);
    } else {
        if (area)
            area->WindowRestored(this);
        // Restored from minimized, a window that was maximized is maximized again.
        if ((old & Qt::WindowMinimized) && restoreMaximized_ && !isMaximized())
            overrideWindowState(windowState() | Qt::WindowMaximized);
        restoreMaximized_ = false;
        for (const QPointer<QWidget>& part : std::exchange(hiddenParts_, {}))
            if (part)
                part->show();
        PlaceBody();
        // The parts went while minimized, and the keyboard with them: it comes back to them.
        if (active_)
            RegainKeyboard();
        if (isMaximized() && area)
            FillArea();
        else if (old & special)
            setGeometry(area ? QRect(KeptInReach(Measures(area->size()), normalGeometry_),
                                     normalGeometry_.size())
                             : normalGeometry_);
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
    if (visible)
        area->WindowShown(this);
    else
        area->WindowHidden(this);
}

void SubWindow::KeyboardEntered(QWidget* part)
{
    lastFocus_ = part;
}

void SubWindow::RegainKeyboard()
{
    // The frame itself holds the keyboard only while none of its parts shows (minimized).
    const auto inPart = [this](const QWidget* widget) {
        return widget && widget != this && isAncestorOf(widget);
    };
    if (inPart(QApplication::focusWidget()))
        return;
    QWidget* kept = window()->focusWidget();
    if (!inPart(kept) || !kept->isVisibleTo(this))
        kept = lastFocus_;
    if (kept && kept->isVisibleTo(this)) {
        kept->setFocus(Qt::ActiveWindowFocusReason);
        return;
    }
    for (QWidget* part = nextInFocusChain(); part != this; part = part->nextInFocusChain()) {
        if (!isAncestorOf(part))
            break;
        if (part->isVisibleTo(this) && part->isEnabled() && (part->focusPolicy() & Qt::TabFocus)) {
            part->setFocus(Qt::ActiveWindowFocusReason);
            return;
        }
    }
    setFocus(Qt::ActiveWindowFocusReason);
}

// Keyboard mnemonics for menus whose captions stay exactly as written.
#include "app/Mnemonics.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QShortcut>
#include <QStyleOptionMenuItem>

namespace {

// Draws menu items with the mnemonic mark of their caption, so the letter is underlined.
class MarkedCaptionStyle : public QProxyStyle {
public:
    // Keeps a reference to the owner's table, not a copy, so captions registered after the style
    // is installed are drawn marked too.
    explicit MarkedCaptionStyle(const QHash<QString, QString>& marked) : marked_(marked) {}

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if ((element == CE_MenuBarItem || element == CE_MenuItem) && item &&
            marked_.contains(item->text)) {
            // The option is const, so the mark goes into a copy; the action's own text stays
            // unmarked.
            QStyleOptionMenuItem markedItem(*item);
            markedItem.text = marked_.value(item->text);
            QProxyStyle::drawControl(element, &markedItem, painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

private:
    const QHash<QString, QString>& marked_;
};

} // namespace

MenuMnemonics::MenuMnemonics(QMainWindow* window)
    : QObject(window), window_(window), style_(new MarkedCaptionStyle(markedCaptions_))
{
    // setStyle takes no ownership, so the style is parented here to be deleted with this object.
    style_->setParent(this);
    window->menuBar()->setStyle(style_);
}

// Records the marked caption for drawing and returns the bare key: "Enviar C&omando" gives the
// sequence Alt+O, of which key() keeps Key_O. AddToBar puts Alt back; AddToMenu stores the letter
// alone.
int MenuMnemonics::Key(QAction* action, const QString& marked)
{
    Q_ASSERT(QString(marked).remove(u'&') == action->text());
    markedCaptions_.insert(action->text(), marked);
    return QKeySequence::mnemonic(marked)[0].key();
}

void MenuMnemonics::AddToBar(QAction* action, const QString& marked)
{
    auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | Key(action, marked)), window_);
    connect(shortcut, &QShortcut::activated, action, [this, action] {
        if (!action->isEnabled())
            return;
        // An action with a submenu has no command of its own; making it active opens the submenu.
        if (action->menu())
            window_->menuBar()->setActiveAction(action);
        else
            action->trigger();
    });
}

void MenuMnemonics::AddToMenu(QMenu* menu, QAction* action, const QString& marked)
{
    // Style and filter are installed once per menu, with its first item.
    if (!menuKeys_.contains(menu)) {
        menu->setStyle(style_);
        menu->installEventFilter(this);
    }
    menuKeys_[menu].insert(Key(action, marked), action);
}

bool MenuMnemonics::eventFilter(QObject* watched, QEvent* event)
{
    auto* menu = qobject_cast<QMenu*>(watched);
    if (!menu || event->type() != QEvent::KeyPress)
        return false;
    const auto* press = static_cast<QKeyEvent*>(event);
    // Ctrl or Meta combinations are left to the menu.
    if (press->modifiers() & ~(Qt::AltModifier | Qt::ShiftModifier))
        return false;
    QAction* action = menuKeys_.value(menu).value(press->key());
    if (!action || !action->isEnabled())
        return false;
    // Chosen as Return chooses it: the menus close, then the command runs.
    menu->setActiveAction(action);
    // This Return passes through the same filter, finds no letter registered for it and so reaches
    // the menu. sendEvent returns once it is handled, so a local event is enough.
    QKeyEvent choose(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(menu, &choose);
    return true;
}

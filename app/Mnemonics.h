// Keyboard mnemonics (Alt and a letter) for menus whose captions stay exactly as written: the
// letter is underlined when the item is drawn, and the key is caught beside the menu, so an
// action's text never carries the "&" mark.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QAction;
class QMainWindow;
class QMenu;
class QProxyStyle;

class MenuMnemonics : public QObject {
    Q_OBJECT
public:
    explicit MenuMnemonics(QMainWindow* window);

    // An item of the window's menu bar: Alt and the letter after the "&" in marked runs its
    // command, or opens its submenu. marked without the "&" is the action's text.
    void AddToBar(QAction* action, const QString& marked);
    // An item of an open submenu: its letter, with or without Alt, runs its command.
    void AddToMenu(QMenu* menu, QAction* action, const QString& marked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int Key(QAction* action, const QString& marked);

    QMainWindow* window_;
    QHash<QString, QString> markedCaptions_;
    QProxyStyle* style_;
    QHash<QMenu*, QHash<int, QAction*>> menuKeys_;
};

// A conversation view shown offscreen as the conversation windows style it, and its menu.
#pragma once

#include "windows/ConversationStyle.h"
#include "windows/Memo.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QtTest>

struct ShownMemo {
    ShownMemo()
    {
        StyleConversation(&memo);
        memo.resize(300, 200);
        memo.show();
    }
    bool exposed() { return QTest::qWaitForWindowExposed(&memo); }
    // Lets the view catch up with what was appended: it refreshes at most once a frame.
    void settle() { QTest::qWait(40); }
    // The line at y pixels down the text area.
    qsizetype lineAt(int y) { return memo.PlaceAt(memo.TextArea().topLeft() + QPoint(5, y)).line; }
    qsizetype topLine() { return lineAt(5); }
    qsizetype bottomLine() { return lineAt(memo.TextArea().height() - 5); }
    // The middle of a character on screen.
    QPoint at(qsizetype line, qsizetype column)
    {
        return memo.CharacterRect({line, column}).center();
    }
    // Opens the view's menu with the mouse at point (or by keyboard) and triggers the action named
    // text (its underlined letter's mark aside); false when the menu does not offer it.
    bool triggerMenu(QPoint point, const QString& text,
                     QContextMenuEvent::Reason reason = QContextMenuEvent::Mouse)
    {
        bool offered = false;
        QTimer::singleShot(50, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* action : menu->actions())
                if (QString(action->text()).remove(u'&') == text && action->isVisible()) {
                    offered = true;
                    action->trigger();
                }
            menu->close();
        });
        QContextMenuEvent event(reason, point, memo.mapToGlobal(point));
        QCoreApplication::sendEvent(&memo, &event);
        return offered;
    }

    Memo memo;
};

// Putting text into a field as a user does: typing, Ctrl+V, the context menu's paste, or a drop.
#pragma once

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>

enum class Way { Typing, CtrlV, Menu, Drop };
Q_DECLARE_METATYPE(Way)

inline const char* WayName(Way way)
{
    switch (way) {
    case Way::Typing:
        return "typing";
    case Way::CtrlV:
        return "Ctrl+V";
    case Way::Menu:
        return "menu";
    case Way::Drop:
        return "drop";
    }
    return "?";
}

// The context menu's paste: the field's own menu, opened as a right click opens it.
inline bool PasteFromMenu(QLineEdit* field)
{
    const QPoint at = field->rect().center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, field->mapToGlobal(at));
    QApplication::sendEvent(field, &click);
    const QString shortcut = QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* menu = qobject_cast<QMenu*>(widget);
        if (!menu || !menu->isVisible())
            continue;
        for (QAction* action : menu->actions()) {
            if (action->text().section('\t', 1) == shortcut && action->isEnabled()) {
                action->trigger();
                menu->close();
                return true;
            }
        }
        menu->close();
    }
    return false;
}

// A drop of text at the end of the field's text, as a drag from another program ends.
inline void DropAtEnd(QLineEdit* field, const QString& text)
{
    QMimeData data;
    data.setText(text);
    const QPoint at(field->width() - 2, field->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &drop);
}

// Puts text in at the end of what the field holds; false when the way was not there to use.
inline bool PutText(QLineEdit* field, const QString& text, Way way)
{
    field->end(false);
    switch (way) {
    case Way::Typing:
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
        return true;
    case Way::CtrlV:
        QGuiApplication::clipboard()->setText(text);
        QTest::keySequence(field, QKeySequence::Paste);
        return true;
    case Way::Menu:
        QGuiApplication::clipboard()->setText(text);
        return PasteFromMenu(field);
    case Way::Drop:
        DropAtEnd(field, text);
        return true;
    }
    return false;
}

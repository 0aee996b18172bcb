// The input field's own keys, apart from Enter.
#include "windows/InputKeys.h"

#include <QKeyEvent>
#include <QLineEdit>

InputKeys::InputKeys(QLineEdit* field, NickMatcher matcher)
    : QObject(field), field_(field), matcher_(std::move(matcher))
{
    field->installEventFilter(this);
}

void InputKeys::Record(const QByteArray& sent)
{
    history_.Record(QString::fromUtf8(sent));
}

bool InputKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != field_ || event->type() != QEvent::KeyPress)
        return false;
    // Only the bare keys (Shift for Shift+Tab): Ctrl+Tab and the rest keep their meaning.
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_Up:
        return modifiers == Qt::NoModifier && Recall(true);
    case Qt::Key_Down:
        return modifiers == Qt::NoModifier && Recall(false);
    case Qt::Key_Tab:
        return modifiers == Qt::NoModifier && Complete(true);
    case Qt::Key_Backtab:
        return (modifiers & ~Qt::ShiftModifier) == Qt::NoModifier && Complete(false);
    default:
        return false;
    }
}

bool InputKeys::Recall(bool older)
{
    const std::optional<QString> line = older ? history_.Older(field_->text()) : history_.Newer();
    if (line)
        field_->setText(*line);
    // Nothing to recall leaves the key to whoever took it before.
    return line.has_value();
}

bool InputKeys::Complete(bool forward)
{
    // No match leaves the key to move the keyboard.
    const std::optional<FieldText> completed =
        completer_.Complete({field_->text(), field_->cursorPosition()}, forward, matcher_);
    if (!completed)
        return false;
    field_->setText(completed->text);
    field_->setCursorPosition(static_cast<int>(completed->caret));
    return true;
}

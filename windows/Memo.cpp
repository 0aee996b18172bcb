// A conversation's text and its read-only view.
#include "windows/Memo.h"

#include "platform/Text.h"

#include <QScrollBar>
#include <QTextCursor>

namespace {

// One appended piece as shown: every CR LF, lone CR and lone LF becomes one line break.
QString DisplayText(const QByteArray& piece)
{
    QString text = DecodeForDisplay(piece);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

Memo::Memo(QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void Memo::Append(QByteArrayView piece)
{
    QByteArray line = piece.toByteArray();
    line += "\r\n";
    text_ += line;
    pending_.append(std::move(line));
    if (!showScheduled_) {
        showScheduled_ = true;
        QMetaObject::invokeMethod(this, &Memo::ShowPending, Qt::QueuedConnection);
    }
}

void Memo::Clear()
{
    text_.clear();
    pending_.clear();
    clear();
}

void Memo::ShowPending()
{
    showScheduled_ = false;
    if (pending_.isEmpty())
        return;
    QString text;
    for (const QByteArray& piece : std::as_const(pending_))
        text += DisplayText(piece);
    pending_.clear();

    QScrollBar* bar = verticalScrollBar();
    const bool atBottom = bar->value() == bar->maximum();
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    if (atBottom)
        bar->setValue(bar->maximum());
}

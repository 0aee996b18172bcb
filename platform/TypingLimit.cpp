// A limit on typed text that leaves programmatic text alone (QLineEdit's own limit cuts both).
#include "platform/TypingLimit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

class TypingLimit : public QObject {
public:
    TypingLimit(QLineEdit* field, int max) : QObject(field), field_(field), max_(max) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != field_ || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        QString inserted;
        if (key->matches(QKeySequence::Paste))
            inserted = QGuiApplication::clipboard()->text();
        else if (!key->text().isEmpty() && key->text().at(0).isPrint())
            inserted = key->text();
        else
            return false;
        const qsizetype length =
            field_->text().size() - field_->selectedText().size() + inserted.size();
        return length > max_ && length > field_->text().size();
    }

private:
    QLineEdit* field_;
    int max_;
};

} // namespace

void LimitTyping(QLineEdit* field, int max)
{
    field->installEventFilter(new TypingLimit(field, max));
}

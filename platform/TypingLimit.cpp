// One-value fields, kept by a validator: QLineEdit runs it on every change of the text, after
// the change and before anyone hears of it, whichever way the text came.
#include "platform/TypingLimit.h"

#include "platform/Text.h"

#include <QLineEdit>
#include <QValidator>

namespace {

class OneValue : public QValidator {
public:
    OneValue(QLineEdit* field, int typingLimit)
        : QValidator(field), field_(field), typingLimit_(typingLimit), length_(field->text().size())
    {
        connect(field, &QLineEdit::textChanged, this,
                [this](const QString& text) { length_ = text.size(); });
    }

    State validate(QString& input, int& pos) const override
    {
        // setText clears the field's modified flag before it validates; an edit by the user
        // sets it first. So the limit holds for the user's edits only.
        std::optional<qsizetype> room;
        if (typingLimit_ > 0 && field_->isModified())
            room = TypingRoom(typingLimit_, length_);
        const FieldEdit fitted = FitOneValue({input, pos}, room);
        input = fitted.text;
        pos = static_cast<int>(fitted.cursor);
        return Acceptable;
    }

private:
    QLineEdit* field_;
    int typingLimit_;
    qsizetype length_; // the text's length before the edit being validated
};

class LinesWithin : public QValidator {
public:
    LinesWithin(QLineEdit* field, int limit, std::function<void(const LinesCut&)> cut)
        : QValidator(field), limit_(limit), cut_(std::move(cut))
    {
    }

    State validate(QString& input, int& pos) const override
    {
        const LinesCut fitted = CutLines({input, pos}, limit_);
        input = fitted.kept.text;
        pos = static_cast<int>(fitted.kept.cursor);
        if (fitted.characters > 0 && cut_)
            cut_(fitted);
        return Acceptable;
    }

private:
    int limit_;
    std::function<void(const LinesCut&)> cut_;
};

} // namespace

void KeepOneValue(QLineEdit* field, int typingLimit)
{
    field->setValidator(new OneValue(field, typingLimit));
}

void KeepLinesWithin(QLineEdit* field, int limit, std::function<void(const LinesCut&)> cut)
{
    field->setValidator(new LinesWithin(field, limit, std::move(cut)));
}

// The settings dialogs' one-value fields, keeping the bytes of what they were given.
#include "settings/ValueField.h"

#include "platform/TypingLimit.h"
#include "settings/SettingsFiles.h"

#include <limits>

ValueField::ValueField(const QByteArray& bytes, QWidget* parent, int typingLimit)
    : QLineEdit(parent)
{
    // Values read from a file or set by the program may be of any length; only the user's
    // edits are limited, and only where a field says so.
    setMaxLength(std::numeric_limits<int>::max());
    KeepOneValue(this, typingLimit);
    // The value is worked out when the text changes, not when it is read: the client reads the
    // nick for every channel message until the server has confirmed one.
    connect(this, &QLineEdit::textChanged, this, [this] { UpdateValue(); });
    SetBytes(bytes);
}

void ValueField::SetBytes(const QByteArray& bytes)
{
    bytes_ = bytes;
    shown_ = ShownValue(bytes);
    setText(shown_);
    setCursorPosition(0);
    // Bytes that show as the text already shown change no text.
    UpdateValue();
}

void ValueField::UpdateValue()
{
    // A value given with a line break shows only its first line: then the text is not shown_.
    value_ = text() == shown_ ? bytes_ : text().toUtf8();
}

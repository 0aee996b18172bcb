// The lines a typed text is sent as, and where the keyboard goes when a window comes up.
#include "protocol/UserInput.h"

QList<QByteArray> TypedLines(QByteArrayView text)
{
    QByteArray kept;
    kept.reserve(text.size());
    for (const char c : text)
        if (c != '\0')
            kept.append(c);
    if (!kept.contains('\r') && !kept.contains('\n'))
        return {kept};

    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype size = kept.size();
    for (qsizetype i = 0; i <= size; ++i) {
        if (i < size && kept[i] != '\r' && kept[i] != '\n')
            continue;
        if (i > start)
            lines.append(kept.mid(start, i - start));
        // The empty piece between CR and LF is skipped like any empty line.
        start = i + 1;
    }
    return lines;
}

bool FitsInLine(QByteArrayView text)
{
    return !text.contains('\r') && !text.contains('\n') && !text.contains('\0');
}

KeyboardTarget KeyboardOnOpening(Opener opener, bool typing, bool hasInputField)
{
    if (opener == Opener::ReceivedMessage && typing)
        return KeyboardTarget::Unchanged;
    return hasInputField ? KeyboardTarget::InputField : KeyboardTarget::Conversation;
}

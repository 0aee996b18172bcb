// The lines a typed text is sent as, and where the keyboard goes when a window comes up.
#include "protocol/UserInput.h"

#include "platform/Bytes.h"
#include "platform/Text.h"
#include "protocol/SentLines.h"

// Turns typed text into lines to send, chooses where the keyboard goes, and words the Spanish
// question and notices about sending. No state is kept: each result follows from the arguments
// alone. Times and counts come from the caller and are only put into words here.
QList<QByteArray> TypedLines(QByteArrayView text)
{
    QByteArray kept;
    kept.reserve(text.size());
    for (const char c : text)
        if (c != '\0')
            kept.append(c);
    // An empty text has to leave here as one empty line, since the split below drops empty lines.
    if (!kept.contains('\r') && !kept.contains('\n'))
        return {kept};

    // The empty piece between CR and LF is dropped like any empty line.
    return SplitLines(kept, EmptyLines::Dropped);
}

bool FitsInLine(QByteArrayView text)
{
    return !text.contains('\r') && !text.contains('\n') && !text.contains('\0');
}

KeyboardTarget KeyboardOnOpening(Opener opener, bool typing, bool hasInputField)
{
    // Unsent text holds the keyboard only against a received message; a window the user opens
    // takes it even then.
    if (opener == Opener::ReceivedMessage && typing)
        return KeyboardTarget::Unchanged;
    return hasInputField ? KeyboardTarget::InputField : KeyboardTarget::Conversation;
}

namespace {

QString Duration(qint64 ms)
{
    // Rounded up, so 1 ms counts as 1 second and 1001 ms as 2.
    const qint64 seconds = (ms + 999) / 1000;
    auto count = [](qint64 n, const char* one, const char* many) {
        return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
    };
    if (seconds < 60)
        return count(seconds, "segundo", "segundos");
    QString text = count(seconds / 60, "minuto", "minutos");
    if (seconds % 60 != 0)
        text += QStringLiteral(" y ") + count(seconds % 60, "segundo", "segundos");
    return text;
}

} // namespace

QString PasteQuestion(qsizetype lines, std::optional<QByteArrayView> target, qint64 ms)
{
    const QString where = target ? QStringLiteral("líneas a ") + DecodeForDisplay(*target)
                                 : QStringLiteral("comandos al servidor");
    // The count fills %1 first; the two-argument arg then fills %2 and %3 in one pass, so a "%3"
    // inside a target's name is not taken for a place to fill.
    return QStringLiteral("¿Enviar %1 %2?\nSe envían poco a poco, para que el servidor no corte "
                          "la conexión: en total, alrededor de %3.")
        .arg(lines)
        .arg(where, Duration(ms));
}

QByteArray NotSentNotice(qsizetype lines, qsizetype pieces)
{
    QByteArray notice = lines == 1
                            ? QByteArray("***No se ha enviado 1 línea")
                            : "***No se han enviado " + QByteArray::number(lines) + " líneas";
    // A long line goes in pieces, and some of them may have gone already.
    if (pieces != lines)
        notice += " (" + QByteArray::number(pieces) + (pieces == 1 ? " parte)" : " partes)");
    return notice;
}

QString CommandTooLongNotice(qsizetype size)
{
    // The limit shown is 512 - 2 = 510, the bytes left beside CR LF.
    return QStringLiteral("El comando tiene %1 bytes y una línea de IRC admite como mucho %2: "
                          "no se ha enviado nada.")
        .arg(size)
        .arg(kMaxLineBytes - 2);
}

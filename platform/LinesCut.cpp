// Counting what fitting a field's lines to a limit cut from them.
#include "platform/LinesCut.h"

#include "platform/Bytes.h"

namespace {

// The characters in text, a surrogate pair counted as one.
qsizetype Characters(QStringView text)
{
    qsizetype count = text.size();
    for (qsizetype i = 1; i < text.size(); ++i)
        count -= text[i].isLowSurrogate() && text[i - 1].isHighSurrogate();
    return count;
}

// The line of text that starts at start: up to the next line break or the end.
QStringView LineFrom(QStringView text, qsizetype start)
{
    qsizetype end = start;
    while (end < text.size() && !IsLineBreak(text[end]))
        ++end;
    return text.mid(start, end - start);
}

} // namespace

LinesCut CutLines(const FieldEdit& edit, qsizetype limit)
{
    LinesCut cut{FitLines(edit, limit)};
    // Fitting shortens lines and never removes a line break, so line i of the edit is line i
    // of what is kept.
    const QStringView before = edit.text;
    const QStringView after = cut.kept.text;
    for (qsizetype from = 0, to = 0; from <= before.size() && to <= after.size();) {
        const QStringView line = LineFrom(before, from);
        const QStringView kept = LineFrom(after, to);
        if (const qsizetype lost = Characters(line) - Characters(kept); lost > 0) {
            cut.characters += lost;
            ++cut.lines;
        }
        from += line.size() + 1;
        to += kept.size() + 1;
    }
    return cut;
}

QString CutLinesNotice(qsizetype characters, qsizetype lines, qsizetype limit)
{
    const QString what = characters == 1
                             ? QStringLiteral("Se ha cortado 1 carácter")
                             : QStringLiteral("Se han cortado %1 caracteres").arg(characters);
    const QString where =
        lines == 1 ? QStringLiteral("de una línea") : QStringLiteral("de %1 líneas").arg(lines);
    return QStringLiteral("%1 %2: cada línea admite %3 caracteres. Para enviar un texto más "
                          "largo, escríbalo en la ventana de una conversación.")
        .arg(what, where)
        .arg(limit);
}

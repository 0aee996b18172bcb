// Writing and reading back the lines of a log file.
#include "log/LogLine.h"

namespace {

// Fills the digits from the right, so 7 with width 2 gives "07". The value must not be negative
// and width at most 8, the size of the buffer; digits beyond width are dropped.
void AppendDigits(QByteArray& out, int value, int width)
{
    char digits[8];
    for (int i = width - 1; i >= 0; --i, value /= 10)
        digits[i] = char('0' + value % 10);
    out.append(digits, width);
}

// "YYYY-MM-DD HH:MM:SS", or zeros for a time that is not valid or has no four-digit year.
QByteArray Stamp(const QDateTime& time)
{
    const QDate date = time.date();
    const QTime clock = time.time();
    QByteArray out;
    out.reserve(kLogTimeBytes);
    // A fifth year digit would shift every later field, so such a time becomes zeros, whose month
    // 00 no QDate accepts on reading back.
    const bool valid = time.isValid() && date.year() >= 0 && date.year() <= 9999;
    AppendDigits(out, valid ? date.year() : 0, 4);
    out += '-';
    AppendDigits(out, valid ? date.month() : 0, 2);
    out += '-';
    AppendDigits(out, valid ? date.day() : 0, 2);
    out += ' ';
    AppendDigits(out, valid ? clock.hour() : 0, 2);
    out += ':';
    AppendDigits(out, valid ? clock.minute() : 0, 2);
    out += ':';
    AppendDigits(out, valid ? clock.second() : 0, 2);
    return out;
}

// The number written in the digits line[at, at + width).
int Digits(QByteArrayView line, qsizetype at, int width)
{
    int value = 0;
    // The caller has already checked that these are digits: "305" goes 3, 30, 305.
    for (qsizetype i = at; i < at + width; ++i)
        value = value * 10 + (line[i] - '0');
    return value;
}

} // namespace

QByteArray LogTimePrefix(const QDateTime& time)
{
    return Stamp(time) + ' ';
}

void AppendLogLine(QByteArray& out, QByteArrayView prefix, QByteArrayView line)
{
    out += prefix;
    // Only the bytes added here are cleaned: out may hold earlier lines, whose "\n" must stay.
    const qsizetype start = out.size();
    out += line;
    for (char* c = out.data() + start; c != out.data() + out.size(); ++c)
        if (*c == '\r' || *c == '\n' || *c == '\0')
            *c = ' ';
    out += '\n';
}

QByteArray LogLine(const QDateTime& time, QByteArrayView line)
{
    QByteArray out;
    out.reserve(kLogTimeBytes + line.size() + 1);
    AppendLogLine(out, LogTimePrefix(time), line);
    return out;
}

QByteArray LogOpenedLine(const QDateTime& time)
{
    // The leading "-" fails the digit check on the first byte in ParseLogLine, which keeps markers
    // out of the conversation.
    return "--- Registro abierto el " + Stamp(time) + '\n';
}

QByteArray LogClosedLine(const QDateTime& time)
{
    return "--- Registro cerrado el " + Stamp(time) + '\n';
}

std::optional<LoggedLine> ParseLogLine(QByteArrayView line)
{
    // A "0" here stands for any digit; the other characters must match exactly.
    static constexpr char kShape[] = "0000-00-00 00:00:00 ";
    // Keeps the loop below within the line; exactly 20 bytes pass, as a line with empty text.
    if (line.size() < kLogTimeBytes)
        return std::nullopt;
    for (qsizetype i = 0; i < kLogTimeBytes; ++i) {
        const bool digit = line[i] >= '0' && line[i] <= '9';
        if (kShape[i] == '0' ? !digit : line[i] != kShape[i])
            return std::nullopt;
    }
    const QDate date(Digits(line, 0, 4), Digits(line, 5, 2), Digits(line, 8, 2));
    const QTime clock(Digits(line, 11, 2), Digits(line, 14, 2), Digits(line, 17, 2));
    // The shape alone lets through "2023-02-30" or hour 25.
    if (!date.isValid() || !clock.isValid())
        return std::nullopt;
    // The bytes are copied, so the result outlives the caller's buffer.
    return LoggedLine{QDateTime(date, clock), line.sliced(kLogTimeBytes).toByteArray()};
}

// Reading and writing the options file.
#include "settings/Options.h"

#include <optional>

namespace {

// Reads the log option from the file's lines and puts it back among them. ValueOf recognises the
// option's line for both directions, so a line that reading would skip as foreign is also one that
// writing keeps.
constexpr QByteArrayView kKeepLogs = "GuardarConversaciones";

// The value of the line "name=value" when the line sets name.
std::optional<QByteArrayView> ValueOf(QByteArrayView line, QByteArrayView name)
{
    // The size test comes first so that the character after the name exists when it is compared
    // with "=".
    if (line.size() <= name.size() || !line.startsWith(name) || line[name.size()] != '=')
        return std::nullopt;
    return line.sliced(name.size() + 1);
}

QByteArray Line(QByteArrayView name, bool on)
{
    return name.toByteArray() + (on ? "=1" : "=0");
}

} // namespace

Options ReadOptions(const QList<QByteArray>& lines)
{
    Options options;
    for (const QByteArray& line : lines) {
        const std::optional<QByteArrayView> value = ValueOf(line, kKeepLogs);
        // A line without the option has no value and equals neither text. When the option is
        // repeated, the last "0" or "1" wins.
        if (value == QByteArrayView("0"))
            options.keepLogs = false;
        else if (value == QByteArrayView("1"))
            options.keepLogs = true;
    }
    return options;
}

QList<QByteArray> OptionsLines(const QList<QByteArray>& read, const Options& options)
{
    QList<QByteArray> lines;
    bool written = false;
    for (const QByteArray& line : read) {
        if (!ValueOf(line, kKeepLogs)) {
            lines.append(line);
        } else if (!written) {
            // The first line for the option takes the new value and later ones are left out; since
            // reading lets the last one win, a kept repeat could undo the change.
            lines.append(Line(kKeepLogs, options.keepLogs));
            written = true;
        }
    }
    if (!written)
        lines.append(Line(kKeepLogs, options.keepLogs));
    return lines;
}

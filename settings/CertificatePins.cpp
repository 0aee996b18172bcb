// Reading and writing the pin file.
#include "settings/CertificatePins.h"

#include "platform/Failure.h"
#include "platform/TextFile.h"

#include <QFileInfo>

namespace {

// The fields of a line, split at blanks and tabs.
QList<QByteArrayView> Fields(QByteArrayView line)
{
    QList<QByteArrayView> fields;
    qsizetype start = 0;
    // The index runs one past the last character, so the end of the line closes a field just as a
    // blank does; the size test below comes first to keep that index from being read.
    for (qsizetype i = 0; i <= line.size(); ++i) {
        if (i < line.size() && line[i] != ' ' && line[i] != '\t')
            continue;
        // Blanks in a row leave i equal to start and add no empty field: "a  b" gives two.
        if (i > start)
            fields.append(line.sliced(start, i - start));
        start = i + 1;
    }
    return fields;
}

bool IsPinFor(QByteArrayView line, QByteArrayView host, QByteArrayView port)
{
    const QList<QByteArrayView> fields = Fields(line);
    // A line with two or four fields is no pin, so it is neither matched nor replaced.
    return fields.size() == 3 && fields[0].compare(host, Qt::CaseInsensitive) == 0 &&
           fields[1] == port;
}

} // namespace

QByteArray PinnedFingerprint(const QList<QByteArray>& lines, QByteArrayView host,
                             QByteArrayView port)
{
    // Index 2 exists because IsPinFor has already required three fields.
    for (const QByteArray& line : lines)
        if (IsPinFor(line, host, port))
            return Fields(line)[2].toByteArray();
    return {};
}

QList<QByteArray> WithPin(QList<QByteArray> lines, QByteArrayView host, QByteArrayView port,
                          const QByteArray& fingerprint)
{
    const QByteArray pin = host.toByteArray() + ' ' + port.toByteArray() + ' ' + fingerprint;
    for (QByteArray& line : lines) {
        if (IsPinFor(line, host, port)) {
            line = pin;
            // Later lines for the same host and port may stay: PinnedFingerprint stops at the
            // first, which now holds the new pin.
            return lines;
        }
    }
    lines.append(pin);
    return lines;
}

PinLookup LookUpPin(const QString& path, QByteArrayView host, QByteArrayView port)
{
    if (!QFileInfo::exists(path))
        return {};
    try {
        return {true, PinnedFingerprint(ReadLines(path), host, port)};
    } catch (const Failure&) {
        // A failed read gives false, unlike a readable file without a pin, which gives true and an
        // empty fingerprint.
        return {false, {}};
    }
}

void SavePin(const QString& path, QByteArrayView host, QByteArrayView port,
             const QByteArray& fingerprint)
{
    // When an existing file cannot be read, the Failure leaves here before anything is written, so
    // its other pins are not replaced by this one alone.
    const QList<QByteArray> lines = QFileInfo::exists(path) ? ReadLines(path) : QList<QByteArray>();
    WriteLines(path, WithPin(lines, host, port, fingerprint));
}

// Safe, distinct file and folder names for the logs, whatever bytes a caption holds.
#include "log/LogPaths.h"

#include <QCryptographicHash>
#include <QDir>

#include <algorithm>

namespace {

// The longest file or folder name made, in bytes: within every Linux file system's 255.
constexpr qsizetype kMaxLogNameBytes = 240;

bool Continuation(QByteArrayView bytes, qsizetype at, uchar low = 0x80, uchar high = 0xBF)
{
    if (at >= bytes.size())
        return false;
    const uchar c = uchar(bytes[at]);
    return c >= low && c <= high;
}

// The length of the printable UTF-8 character of two or more bytes at `at`, or 0 where there is
// none: a byte that starts no valid sequence, an overlong form, a surrogate, a code point
// beyond U+10FFFF, or a C1 control (U+0080-U+009F).
qsizetype Utf8Letter(QByteArrayView bytes, qsizetype at)
{
    const uchar lead = uchar(bytes[at]);
    if (lead == 0xC2)
        return Continuation(bytes, at + 1, 0xA0) ? 2 : 0;
    if (lead > 0xC2 && lead <= 0xDF)
        return Continuation(bytes, at + 1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const uchar low = lead == 0xE0 ? 0xA0 : 0x80;
        const uchar high = lead == 0xED ? 0x9F : 0xBF;
        return Continuation(bytes, at + 1, low, high) && Continuation(bytes, at + 2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const uchar low = lead == 0xF0 ? 0x90 : 0x80;
        const uchar high = lead == 0xF4 ? 0x8F : 0xBF;
        return Continuation(bytes, at + 1, low, high) && Continuation(bytes, at + 2) &&
                       Continuation(bytes, at + 3)
                   ? 4
                   : 0;
    }
    return 0;
}

bool KeptAsIs(uchar c, qsizetype at)
{
    return c >= 0x20 && c < 0x7F && c != '%' && c != '/' && c != '\\' && !(c == '.' && at == 0);
}

// The name made safe, at most kMaxLogNameBytes - extra bytes long.
QByteArray SafeLogName(QByteArrayView name, qsizetype extra = 0)
{
    if (name.isEmpty())
        return "%";
    static constexpr char kHex[] = "0123456789ABCDEF";
    static constexpr qsizetype kHashHexBytes = 32;
    const qsizetype limit = kMaxLogNameBytes - extra;
    const qsizetype keep = limit - 2 - kHashHexBytes;
    QByteArray safe;
    safe.reserve(name.size());
    // The length of safe at the last character boundary within keep, where a long name is cut.
    qsizetype fits = 0;
    for (qsizetype at = 0; at < name.size();) {
        const uchar c = uchar(name[at]);
        const qsizetype letter = c >= 0x80 ? Utf8Letter(name, at) : 0;
        if (letter > 0) {
            safe += name.sliced(at, letter);
        } else if (KeptAsIs(c, at)) {
            safe += c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c);
        } else {
            const char escape[] = {'%', kHex[c >> 4], kHex[c & 15]};
            safe.append(escape, 3);
        }
        at += std::max<qsizetype>(letter, 1);
        if (safe.size() <= keep)
            fits = safe.size();
    }
    if (safe.size() <= limit)
        return safe;
    // "%~" starts no escape, so a shortened name is never another name's whole form.
    const QByteArray hash = QCryptographicHash::hash(safe, QCryptographicHash::Sha256).toHex();
    return safe.left(fits) + "%~" + hash.left(kHashHexBytes);
}

} // namespace

QString LogFolder(const QString& settingsFolder, QByteArrayView server)
{
    return QDir(settingsFolder)
        .filePath(QStringLiteral("Registros/") + QString::fromUtf8(SafeLogName(server)));
}

QString LogFileName(QByteArrayView caption)
{
    static const QByteArray kExtension = ".log";
    return QString::fromUtf8(SafeLogName(caption, kExtension.size()) + kExtension);
}

QString LogFilePath(const QString& settingsFolder, QByteArrayView server, QByteArrayView caption)
{
    return LogFolder(settingsFolder, server) + '/' + LogFileName(caption);
}

QString StatusLogFilePath(const QString& settingsFolder, QByteArrayView server)
{
    return LogFolder(settingsFolder, server) + QStringLiteral("/Estado.log");
}

// The server's farewell, and the words that tell the end of a connection.
#include "protocol/ConnectionEnd.h"

#include "platform/Bytes.h"
#include "platform/Text.h"

namespace {

// A farewell longer than a whole IRC line is not one.
constexpr qsizetype kMaxLine = 512;

// Received text for a box: decoded, less the control characters that format IRC text.
QString Shown(QByteArrayView bytes)
{
    QString text = DecodeForDisplay(bytes);
    // Done on the decoded text. A farewell made only of such characters becomes empty here, and
    // ConnectionEndText then tells the reason instead.
    text.removeIf([](QChar c) { return c.unicode() < 0x20; });
    return text;
}

} // namespace

// Joins lines cut between chunks: after "ERR" the call keeps those three bytes in pending_; a
// following "OR :bye" with its line end completes the line, and the text becomes "bye".
void ServerFarewell::Feed(QByteArrayView chunk)
{
    // A CR LF ends one line; the empty one between its CR and LF would change nothing.
    qsizetype start = 0;
    LineBreaks breaks(chunk);
    while (const std::optional<LineBreak> found = breaks.Next()) {
        const QByteArrayView piece = chunk.sliced(start, found->at - start);
        // The end of an overlong line is dropped unread; its line break only clears the flag, so
        // the next line is looked at again.
        if (!overlong_) {
            // A line that lies whole within the chunk is considered in place, without being copied
            // into pending_.
            if (pending_.isEmpty()) {
                Consider(piece);
            } else {
                pending_ += piece;
                Consider(pending_);
            }
        }
        // Only after Consider, whose view may point into pending_.
        pending_.clear();
        overlong_ = false;
        start = found->at + found->size;
    }
    // Still inside an overlong line: the rest of the chunk belongs to it, so nothing is gathered
    // until a break comes.
    if (overlong_)
        return;
    // What follows the last break, or the whole chunk when it had none, waits for the next call.
    pending_ += chunk.sliced(start);
    // Keeps pending_ from growing without end when a server sends no line break. Exactly 512 bytes
    // are still kept; one more drops the line.
    if (pending_.size() > kMaxLine) {
        pending_.clear();
        overlong_ = true;
    }
}

void ServerFarewell::Consider(QByteArrayView line)
{
    // Feed checks only the unfinished rest, so a 600-byte line that arrives whole, or 500 waiting
    // bytes completed by 100 more, is first measured here.
    if (line.size() > kMaxLine)
        return;
    // ":srv ERROR :bye" is cut after its first blank, leaving "ERROR :bye". A prefix with no blank
    // after it carries no command.
    if (line.startsWith(':')) {
        // A server name in front of the command.
        const qsizetype blank = line.indexOf(' ');
        if (blank < 0)
            return;
        line = line.sliced(blank + 1);
    }
    // The blank is part of the match, so a longer word such as "ERRORS" does not pass; the 6
    // sliced off below is the length of this text.
    if (!line.startsWith("ERROR "))
        return;
    line = TrimmedView(line.sliced(6));
    if (line.startsWith(':'))
        line = line.sliced(1);
    // Replaces the text of an earlier ERROR line, so the last one wins.
    text_ = Trim(line);
}

void ServerFarewell::Reset()
{
    text_.clear();
    // Otherwise the cut line of the old connection would be joined to the first line of the new
    // one.
    pending_.clear();
    overlong_ = false;
}

QString ConnectionEndText(const ConnectionEnd& end, int unsentLines)
{
    // Comes before everything else: neither a farewell nor the count of unsent lines is told in
    // this case.
    if (end.reason == SocketEnd::CertificateRefused)
        return {};
    QString text;
    // The server's own words take precedence over the reason the socket gives.
    if (const QString farewell = Shown(end.serverError); !farewell.isEmpty()) {
        text = QStringLiteral("El servidor ha cerrado la conexión: %1").arg(farewell);
    } else {
        switch (end.reason) {
        case SocketEnd::HostNotFound:
            text = QStringLiteral("No se ha podido conectar: no se encuentra el servidor «%1».")
                       .arg(end.host);
            break;
        case SocketEnd::PortUnusable:
            text = QStringLiteral("No se ha podido conectar: el puerto «%1» no es válido.")
                       .arg(end.port);
            break;
        case SocketEnd::Refused:
            text =
                QStringLiteral("No se ha podido conectar: el servidor %1 rechaza la conexión en el "
                               "puerto %2.")
                    .arg(end.host, end.port);
            break;
        case SocketEnd::Unreachable:
            text = QStringLiteral("No se ha podido conectar con el servidor %1 en el puerto %2.")
                       .arg(end.host, end.port);
            break;
        case SocketEnd::NotOpenYet:
            text = QStringLiteral("Se ha cortado la conexión con el servidor: se envió una línea "
                                  "antes de que estuviera abierta.");
            break;
        case SocketEnd::ClosedWhileAsking:
            text = QStringLiteral("El servidor %1 ha cerrado la conexión mientras se decidía si "
                                  "confiar en su certificado. No se ha enviado nada.")
                       .arg(end.host);
            break;
        case SocketEnd::ClosedByPeer:
            text = QStringLiteral("El servidor ha cerrado la conexión.");
            break;
        case SocketEnd::Broken:
            text = QStringLiteral("Se ha perdido la conexión con el servidor.");
            break;
        case SocketEnd::TlsFailed:
            text = QStringLiteral("Ha fallado el cifrado de la conexión con el servidor %1 en el "
                                  "puerto %2: %3.")
                       .arg(end.host, end.port, end.tlsError);
            break;
        // CertificateRefused has already returned above, so only Closed gets here.
        case SocketEnd::CertificateRefused:
        case SocketEnd::Closed:
            text = QStringLiteral("Se ha cerrado la conexión con el servidor.");
            break;
        }
    }
    // Added after a farewell and a reason alike; one line needs the singular, and 0 adds nothing.
    if (unsentLines == 1)
        text += QStringLiteral("\n\n1 línea no se envió.");
    else if (unsentLines > 1)
        text += QStringLiteral("\n\n%1 líneas no se enviaron.").arg(unsentLines);
    return text;
}

// TForm1's judgement of an encrypted connection's certificate: the pins, the question, the
// refusal, and the status window's line about the encryption.
#include "app/Unit1.h"

#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/WSocket.h"
#include "settings/CertificatePins.h"
#include "settings/Unit3.h"

bool TForm1::WSocket1Certificate(const TlsSession& session)
{
    const QString host = WSocket1->Addr.trimmed();
    const QString port = WSocket1->Port.trimmed();
    const QString pins = form3_->FilePath(kPinsFile);
    const QByteArray fingerprint = Fingerprint(session.certificate);
    const PinLookup pin = LookUpPin(pins, host.toUtf8(), port.toUtf8());
    switch (JudgeCertificate(session.errors.isEmpty(), pin, fingerprint)) {
    case CertificateVerdict::Go:
        break;
    case CertificateVerdict::Changed:
        ShowFailure(ChangedCertificateText(host, port, pin.pinned, fingerprint));
        return false;
    case CertificateVerdict::PinsUnreadable:
        ShowFailure(PinsUnreadableText(pins));
        return false;
    case CertificateVerdict::Ask: {
        // The question goes with its connection, should the server close it meanwhile.
        TrustQuestion question;
        trustQuestion_ = &question;
        const bool trusted =
            question.Ask(TrustQuestionText(host, port, session.errors, session.certificate));
        trustQuestion_ = nullptr;
        if (!trusted)
            return false;
        try {
            SavePin(pins, host.toUtf8(), port.toUtf8(), fingerprint);
        } catch (const Failure& failure) {
            ShowFailure(failure.Message());
            return false;
        }
        break;
    }
    }
    reactions_.NoteConnection(EncryptedNote(session));
    return true;
}

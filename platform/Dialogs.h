// Input, message and confirmation boxes with the program's captions, icons and buttons.
#pragma once

#include <QString>

// The program's title: the caption of its notices, and the application's name.
QString ApplicationTitle();

// Shows a caption, a prompt and a field, with OK and Cancel: a pasted text keeps its line
// breaks, and each line holds at most 255 characters; when an edit loses characters to that, the
// box says how many under the field. Returns true on OK, with the typed text in value, line
// breaks and all.
bool InputQuery(const QString& caption, const QString& prompt, QString& value);
// The same box for a single value of at most 255 characters: its field never holds a line
// break, so a pasted text keeps its first line.
bool InputValue(const QString& caption, const QString& prompt, QString& value);

// A plain notice: no icon, one OK button, captioned with the program's title.
void ShowMessage(const QString& text);

// A notice whose caption is the program's title, with one OK button and a stop icon.
void ShowFailure(const QString& text);

// The same notice with the buttons "Cerrar" (also Escape) and "Reconectar" (the default), for
// a connection that ended without the user asking. Returns true on "Reconectar".
bool ShowEndOfferingReconnect(const QString& text);

// Tells that address could not be opened (no browser or other program for it), with the buttons
// "Copiar la dirección" (the default) and "Cerrar" (also Escape). Returns true on "Copiar la
// dirección".
bool OfferToCopyAddress(const QString& address);

// Asks a question in a box captioned "Atención" with a warning icon and Yes and No buttons.
// Returns true on Yes.
bool Confirm(const QString& question);

class QMessageBox;

// The question whether to trust a server's certificate that does not verify: a box with a warning
// icon and the buttons "Confiar en este certificado" and "Cancelar" (the default, and Escape).
class TrustQuestion {
public:
    // Asks, and returns true when the user trusts the certificate.
    bool Ask(const QString& question);
    // Closes the question while it is open, unanswered, as "Cancelar" does: the connection it
    // was about has ended.
    void Dismiss();

private:
    QMessageBox* box_ = nullptr;
};

// Input, message and confirmation boxes.
#include "platform/Dialogs.h"

#include "platform/LinesCut.h"
#include "platform/TypingLimit.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The most characters a box's field takes, or each line of it when it takes several.
constexpr int kInputLimit = 255;

// Runs the box until the user answers. value fills the field at the start and is written back only
// on OK, so after Cancel, Escape or closing the window the caller's text is as it was.
bool InputBox(const QString& caption, const QString& prompt, QString& value, bool oneValue)
{
    QDialog box;
    box.setWindowTitle(caption);
    auto* layout = new QVBoxLayout(&box);
    auto* label = new QLabel(prompt, &box);
    auto* field = new QLineEdit(value, &box);
    // Below the field, once an edit lost characters to the limit: how many the last such edit
    // lost, so that nothing is cut without a word before the user sends or cancels.
    auto* notice = new QLabel(&box);
    notice->setWordWrap(true);
    notice->hide();
    if (oneValue) {
        // The limit counts the whole text here, and a starting value longer than it is cut too.
        field->setMaxLength(kInputLimit);
        KeepOneValue(field);
    } else {
        KeepLinesWithin(field, kInputLimit, [&box, notice](const LinesCut& cut) {
            notice->setText(CutLinesNotice(cut.characters, cut.lines, kInputLimit));
            // Only the first cut shows the notice and makes the box grow for it; later cuts just
            // replace its text. isHidden stays true until show() is called, whether or not the box
            // itself is on screen yet.
            if (notice->isHidden()) {
                notice->show();
                box.adjustSize();
            }
        });
    }
    // An "&" in the prompt marks a shortcut letter, which moves the keyboard to the field.
    label->setBuddy(field);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &box);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(field);
    layout->addWidget(notice);
    layout->addWidget(buttons);
    box.setMinimumWidth(320);
    if (box.exec() != QDialog::Accepted)
        return false;
    value = field->text();
    return true;
}

} // namespace

QString ApplicationTitle()
{
    return QStringLiteral("Parlotex");
}

bool InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    // With false, the limit applies to each line and a cut is told below the field.
    return InputBox(caption, prompt, value, false);
}

bool InputValue(const QString& caption, const QString& prompt, QString& value)
{
    return InputBox(caption, prompt, value, true);
}

void ShowMessage(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), text, QMessageBox::Ok);
    box.exec();
}

void ShowFailure(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, ApplicationTitle(), text, QMessageBox::Ok);
    // The text may quote what a server or the system said: never read it as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// Enter reconnects, as the default button; Escape or closing the window counts as "Cerrar" and
// gives false.
bool ShowEndOfferingReconnect(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, ApplicationTitle(), text);
    box.setTextFormat(Qt::PlainText);
    QPushButton* close = box.addButton(QStringLiteral("Cerrar"), QMessageBox::RejectRole);
    QPushButton* reconnect = box.addButton(QStringLiteral("Reconectar"), QMessageBox::ActionRole);
    box.setDefaultButton(reconnect);
    box.setEscapeButton(close);
    box.exec();
    // With buttons added by hand, the result of exec() does not tell which was pressed, so the
    // clicked button is compared.
    return box.clickedButton() == reconnect;
}

// Reports only the choice: true means the user asked for the copy, which the caller has to make.
bool OfferToCopyAddress(const QString& address)
{
    QMessageBox box(
        QMessageBox::Warning, ApplicationTitle(),
        QStringLiteral("No se ha podido abrir la dirección\n\n%1\n\nNo se ha encontrado "
                       "ningún navegador ni otro programa que la abra. Puede copiarla "
                       "y abrirla usted en el programa que prefiera.")
            .arg(address));
    // An address is shown as it is, never read as markup.
    box.setTextFormat(Qt::PlainText);
    QPushButton* copy =
        box.addButton(QStringLiteral("Copiar la dirección"), QMessageBox::AcceptRole);
    QPushButton* close = box.addButton(QStringLiteral("Cerrar"), QMessageBox::RejectRole);
    box.setDefaultButton(copy);
    box.setEscapeButton(close);
    box.exec();
    return box.clickedButton() == copy;
}

// Enter answers Yes; Escape or closing the window answers No. Both are standard buttons, so exec()
// returns the one chosen.
bool Confirm(const QString& question)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Atención"), question,
                    QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

// Holds the caller until the question is answered, while events go on being handled; one of them
// may call Dismiss, which ends the wait. Only a press of the trust button gives true: Escape,
// closing the window and Dismiss all count as a refusal.
bool TrustQuestion::Ask(const QString& question)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Certificado del servidor"), question);
    box.setTextFormat(Qt::PlainText);
    QPushButton* trust =
        box.addButton(QStringLiteral("Confiar en este certificado"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    // Enter must not accept a certificate by accident, so both Enter and Escape cancel.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    // box_ points to a local object, so it is set only while the box runs and cleared before the
    // box is destroyed.
    box_ = &box;
    box.exec();
    box_ = nullptr;
    return box.clickedButton() == trust;
}

void TrustQuestion::Dismiss()
{
    // With no question open there is nothing to do. Otherwise reject() makes exec() in Ask return,
    // and Ask itself clears box_.
    if (box_)
        box_->reject();
}

// TForm5: the channel selection dialog.
#include "settings/Unit5.h"

#include "platform/Application.h"
#include "platform/TextFile.h"
#include "settings/ChannelName.h"
#include "settings/ListEditor.h"
#include "settings/ValueField.h"

#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Written without "#", like the CanalElegido it can end up in. The constructor and Reset both put
// it in the field.
const QByteArray kDefaultChannel = "aula-de-sistemas";

// The icon comes from the parent's style, so parent must not be null.
QToolButton* PictureButton(const QString& text, QStyle::StandardPixmap picture, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setIcon(parent->style()->standardIcon(picture));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    // Reached by its mnemonic; the tab order is the field, the list and the two buttons.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

// Builds and wires the widgets only. The list stays empty until the first showing, when FormShow
// reads the file.
TForm5::TForm5(const QString& filesDirectory, QWidget* parent)
    : QDialog(parent), filesDirectory_(filesDirectory)
{
    setWindowTitle(QStringLiteral("Seleccionar Canal"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(427, 273);

    GroupBox1 = new QGroupBox(QStringLiteral("Entrar en el Canal ... "), this);
    Edit1 = new ValueField(kDefaultChannel, GroupBox1);
    Edit1->setAccessibleName(QStringLiteral("Entrar en el Canal"));
    BitBtn1 = new QPushButton(QStringLiteral("Entrar"), GroupBox1);
    // Enter in the channel field presses this button, by way of QDialog's key handling.
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Cancelar"), GroupBox1);
    auto* entryLayout = new QHBoxLayout(GroupBox1);
    entryLayout->setContentsMargins(6, 4, 6, 6);
    entryLayout->addWidget(Edit1, 1);
    entryLayout->addWidget(BitBtn1);
    entryLayout->addWidget(BitBtn2);

    GroupBox2 = new QGroupBox(
        QStringLiteral("Lista de Canales en el Servidor  ( click para seleccionar ) "), this);
    ListBox1 = new QListWidget(GroupBox2);
    // Of the 427 pixels across, two pairs of 6-pixel margins and these 313 leave 90 for the button
    // column, less the box's frame and the gap beside the list.
    ListBox1->setFixedSize(313, 169);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setAccessibleName(QStringLiteral("Lista de Canales"));
    // The editor works on both the list and the field, so both must exist by now.
    channels_ = new ListEditor(ListBox1, Edit1, NameListKind::Channels,
                               {QStringLiteral("Nuevo Canal"),
                                QStringLiteral("Nombre del Canal ( sin # ) "),
                                QStringLiteral("¿De verdad quiere eliminar el canal señalado?")});
    SpeedButton1 =
        PictureButton(QStringLiteral("&Añadir"), QStyle::SP_FileDialogNewFolder, GroupBox2);
    SpeedButton2 = PictureButton(QStringLiteral("&Eliminar"), QStyle::SP_TrashIcon, GroupBox2);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);
    buttons->addStretch(1);
    auto* listLayout = new QHBoxLayout(GroupBox2);
    listLayout->setContentsMargins(6, 4, 6, 6);
    listLayout->addWidget(ListBox1);
    listLayout->addLayout(buttons, 1);

    // The fixed client area holds both boxes whole, the list at its full 169 pixels.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(GroupBox1);
    layout->addWidget(GroupBox2, 1);

    setTabOrder(Edit1, ListBox1);
    setTabOrder(ListBox1, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);

    // Follows the selection rather than the mouse, so moving through the list with the arrow keys
    // picks a channel too.
    connect(ListBox1, &QListWidget::itemSelectionChanged, this,
            Command(this, &TForm5::ListBox1Click));
    connect(SpeedButton1, &QToolButton::clicked, this, Command(this, &TForm5::SpeedButton1Click));
    connect(SpeedButton2, &QToolButton::clicked, this, Command(this, &TForm5::SpeedButton2Click));
    connect(BitBtn1, &QPushButton::clicked, this, Command(this, &TForm5::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, Command(this, &TForm5::BitBtn2Click));
}

// Changes only what the dialog holds: the file is untouched, and the next showing fills the list
// from it again. CanalElegido keeps its value.
void TForm5::Reset()
{
    channels_->SetEntries({});
    Edit1->SetBytes(kDefaultChannel);
}

QString TForm5::ListPath() const
{
    return QDir(filesDirectory_).filePath(QStringLiteral("Canales.cfg"));
}

void TForm5::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A restore from minimised is a spontaneous showing: the list keeps what was added.
    if (!event->spontaneous())
        RunCommand([this] { FormShow(); });
}

// Does not itself put a text in the field, so the default channel comes back only through Reset.
void TForm5::FormShow()
{
    channels_->SetEntries(ReadLines(ListPath()));
    // Each showing starts in the channel field with its text selected, so that a typed name
    // replaces it, wherever the keyboard was when the dialog last closed.
    Edit1->setFocus(Qt::OtherFocusReason);
    Edit1->selectAll();
}

// The buttons, Escape and the close box all end here, since accept() and reject() both call
// done(). Saving comes first, so the file has been dealt with before the dialog hides and its
// finished signal goes out.
void TForm5::done(int result)
{
    // The dialog closes even when the list cannot be written: the failure is reported.
    RunCommand([this] { FormClose(); });
    QDialog::done(result);
}

// Writes the whole list each time, also after "Cancelar": cancelling drops the choice of channel,
// not the additions and removals.
void TForm5::FormClose()
{
    WriteLines(ListPath(), channels_->Entries());
}

void TForm5::keyPressEvent(QKeyEvent* event)
{
    // Escape is "Cancelar"; the close box only closes.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // QDialog's own handling of Escape would call reject() alone and leave an earlier choice
        // in CanalElegido; this way it is cleared first.
        RunCommand([this] { BitBtn2Click(); });
        return;
    }
    // Needed for the other keys, among them Enter, which the base class turns into a click on the
    // default button.
    QDialog::keyPressEvent(event);
}

void TForm5::ListBox1Click()
{
    channels_->Pick();
}

void TForm5::SpeedButton1Click()
{
    channels_->Add();
}

void TForm5::SpeedButton2Click()
{
    channels_->Remove();
}

void TForm5::BitBtn1Click()
{
    // Set before accept(), so that whoever waits for the dialog to close finds the new choice.
    // Bytes gives a typed name in UTF-8: "música" arrives as 7 bytes.
    CanalElegido = ChannelName(Edit1->Bytes());
    accept();
}

void TForm5::BitBtn2Click()
{
    // An empty name is how the caller learns that no channel was chosen, so it must be cleared
    // before reject() ends the dialog.
    CanalElegido.clear();
    reject();
}

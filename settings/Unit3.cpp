// TForm3: the connection settings dialog and its two files.
#include "settings/Unit3.h"

#include "controls/PUPanel.h"
#include "platform/Application.h"
#include "platform/Failure.h"
#include "platform/TextFile.h"
#include "settings/ListEditor.h"
#include "settings/SettingsFiles.h"
#include "settings/ValueField.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTime>
#include <QToolButton>

#include <algorithm>

namespace {

const QString kConfigFile = QStringLiteral("ConfigIRC.cfg");
const QString kServersFile = QStringLiteral("Servidores.cfg");

// Every field on the panel: label column, field column, row pitch, field height.
constexpr int kLabelX = 8;
constexpr int kFieldX = 120;
constexpr int kFieldRight = 242;
constexpr int kRowY = 8;
constexpr int kRowPitch = 24;
constexpr int kFieldHeight = 22;

QLabel* NewLabel(const QString& text, QWidget* field, QWidget* parent, int x, int y)
{
    auto* label = new QLabel(text, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 255, 0));
    label->setPalette(palette);
    label->setBuddy(field);
    label->move(x, y);
    label->setFixedHeight(kFieldHeight);
    label->adjustSize();
    return label;
}

} // namespace

TForm3::TForm3(const QString& filesDirectory, QWidget* parent)
    : QDialog(parent), filesDirectory_(filesDirectory)
{
    setWindowTitle(QStringLiteral("Configuración"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    PUPanel1 = new TPUPanel(this);
    PUPanel1->setGeometry(8, 8, 250, 113);
    PUPanel1->SetAnchoTitulo(0);
    PUPanel1->SetCaption(QStringLiteral("Configuración"));
    PUPanel1->SetColorTitulo(QColor(0, 128, 0));
    PUPanel1->SetColorBoton(QColor(0, 0, 128));
    PUPanel1->SetColorFuenteBoton(QColor(255, 255, 255));

    Edit1 = new ValueField("localhost", PUPanel1);
    Edit2 = new ValueField("6667", PUPanel1, 4);
    Edit5 = new ValueField("charlador", PUPanel1, 9);
    Edit3 = new ValueField("SoyYo", PUPanel1);
    Edit4 = new ValueField("Mi Nombre Completo", PUPanel1);

    const int row2 = kRowY + kRowPitch;
    const int row3 = row2 + kRowPitch;
    const int row4 = row3 + kRowPitch;
    NewLabel(QStringLiteral("Servidor"), Edit1, PUPanel1, kLabelX, kRowY);
    Edit1->setGeometry(kFieldX, kRowY, kFieldRight - kFieldX, kFieldHeight);
    // The narrow port field follows its label; the nick pair starts at the field column.
    NewLabel(QStringLiteral("Puerto"), Edit2, PUPanel1, kLabelX, row2);
    Edit2->setGeometry(58, row2, 44, kFieldHeight);
    NewLabel(QStringLiteral("Nick"), Edit5, PUPanel1, kFieldX, row2);
    Edit5->setGeometry(152, row2, kFieldRight - 152, kFieldHeight);
    NewLabel(QStringLiteral("Usuario"), Edit3, PUPanel1, kLabelX, row3);
    Edit3->setGeometry(kFieldX, row3, kFieldRight - kFieldX, kFieldHeight);
    NewLabel(QStringLiteral("Nombre completo"), Edit4, PUPanel1, kLabelX, row4);
    Edit4->setGeometry(kFieldX, row4, kFieldRight - kFieldX, kFieldHeight);

    GroupBox1 = new QGroupBox(QStringLiteral("Servidores ( Click para seleccionar )"), this);
    GroupBox1->setGeometry(8, 127, 250, 104);
    ListBox1 = new QListWidget(GroupBox1);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setGeometry(8, 22, 150, 74);
    ListBox1->setAccessibleName(QStringLiteral("Servidores"));
    servers_ =
        new ListEditor(ListBox1, Edit1, NameListKind::Servers,
                       {QStringLiteral("Nuevo Servidor"), QStringLiteral("Nombre del Servidor"),
                        QStringLiteral("¿De verdad quiere eliminar el servidor señalado?")});
    SpeedButton1 = new QToolButton(GroupBox1);
    SpeedButton1->setText(QStringLiteral("Añadir"));
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    SpeedButton1->setGeometry(166, 22, 76, 34);
    SpeedButton2 = new QToolButton(GroupBox1);
    SpeedButton2->setText(QStringLiteral("Eliminar"));
    SpeedButton2->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    SpeedButton2->setGeometry(166, 62, 76, 34);
    for (QToolButton* button : {SpeedButton1, SpeedButton2}) {
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setFocusPolicy(Qt::NoFocus);
    }

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton),
                              QStringLiteral("OK"), this);
    CheckBox1 = new QCheckBox(QStringLiteral("Guardar las conversaciones en el disco"), this);
    // The dialog widens where the fonts at hand need more room for the whole text.
    const int width = std::max(268, CheckBox1->sizeHint().width() + 16);
    setFixedSize(width, 293);
    CheckBox1->setGeometry(8, 237, width - 16, 20);
    CheckBox1->setChecked(Options().keepLogs);

    BitBtn1->setGeometry(96, 262, 76, 25);
    BitBtn1->setDefault(true);

    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, Edit4);
    setTabOrder(Edit4, Edit5);
    setTabOrder(Edit5, CheckBox1);
    setTabOrder(CheckBox1, BitBtn1);
    setTabOrder(BitBtn1, ListBox1);

    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(SpeedButton1, &QToolButton::clicked, this, Command(this, &TForm3::SpeedButton1Click));
    connect(SpeedButton2, &QToolButton::clicked, this, Command(this, &TForm3::SpeedButton2Click));
    connect(ListBox1, &QListWidget::itemSelectionChanged, this,
            Command(this, &TForm3::ListBox1Click));

    RunCommand([this] { FormShow(); });
}

Options TForm3::CurrentOptions() const
{
    Options options;
    options.keepLogs = CheckBox1->isChecked();
    return options;
}

QString TForm3::FilePath(const QString& name) const
{
    return QDir(filesDirectory_).filePath(name);
}

void TForm3::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A restore from minimised is a spontaneous showing: the keyboard stays where it was.
    if (event->spontaneous())
        return;
    RunCommand([this] { FormShow(); });
    // Each showing starts in the server field with its text selected, so that a typed value
    // replaces it and Tab goes on in the fields' order, wherever the keyboard was when the
    // dialog last closed; also when a file failed to load. Selected from its end back to its
    // start, the caret at the start keeps a long value's start in sight.
    Edit1->setFocus(Qt::OtherFocusReason);
    Edit1->setSelection(static_cast<int>(Edit1->text().size()),
                        -static_cast<int>(Edit1->text().size()));
}

void TForm3::done(int result)
{
    RunCommand([this] { FormClose(); });
    QDialog::done(result);
}

void TForm3::FormShow()
{
    LoadOptions();
    try {
        LoadSettings();
    } catch (const Failure&) {
        // Closing writes the list back: a list never read would replace the saved servers
        // with nothing, so it is read even when the settings file fails.
        if (!serversLoaded_ && QFileInfo(FilePath(kServersFile)).isFile())
            LoadServers();
        throw;
    }
    PUPanel1->Abrir();
    LoadServers();
}

void TForm3::LoadSettings()
{
    const SettingsRead read = ReadSettings(ReadLines(FilePath(kConfigFile)), QTime::currentTime());
    ValueField* const inFileOrder[kSettingsLineCount] = {Edit1, Edit2, Edit5, Edit3, Edit4};
    for (qsizetype i = 0; i < read.values.size(); ++i)
        inFileOrder[i]->SetBytes(read.values[i]);
    if (read.missingLine)
        throw Failure::ListIndexOutOfBounds(*read.missingLine);
}

void TForm3::LoadServers()
{
    // Emptied first: a missing file leaves the list empty.
    servers_->SetEntries({});
    serversLoaded_ = true;
    servers_->SetEntries(ReadLines(FilePath(kServersFile)));
}

void TForm3::LoadOptions()
{
    // A missing file leaves the options as they are by default.
    optionsRead_.clear();
    if (QFileInfo(FilePath(kOptionsFile)).isFile())
        optionsRead_ = ReadLines(FilePath(kOptionsFile));
    CheckBox1->setChecked(ReadOptions(optionsRead_).keepLogs);
}

void TForm3::FormClose()
{
    for (ValueField* field : {Edit1, Edit2, Edit3, Edit4, Edit5})
        field->SetBytes(StoredValue(field->Bytes()));
    WriteLines(FilePath(kConfigFile), SettingsLines({Edit1->Bytes(), Edit2->Bytes(), Edit5->Bytes(),
                                                     Edit3->Bytes(), Edit4->Bytes()}));
    WriteLines(FilePath(kServersFile), servers_->Entries());
    optionsRead_ = OptionsLines(optionsRead_, CurrentOptions());
    WriteLines(FilePath(kOptionsFile), optionsRead_);
}

ValueField* TForm3::Field(Setting setting) const
{
    switch (setting) {
    case Setting::Server:
        return Edit1;
    case Setting::Port:
        return Edit2;
    case Setting::Nick:
        return Edit5;
    case Setting::User:
        return Edit3;
    case Setting::FullName:
        return Edit4;
    }
    return nullptr;
}

QByteArray TForm3::Value(Setting setting) const
{
    return Field(setting)->Bytes();
}

void TForm3::SetValue(Setting setting, const QByteArray& bytes)
{
    Field(setting)->SetBytes(bytes);
}

void TForm3::SpeedButton1Click()
{
    servers_->Add();
}

void TForm3::SpeedButton2Click()
{
    servers_->Remove();
}

void TForm3::ListBox1Click()
{
    servers_->Pick();
}

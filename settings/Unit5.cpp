// TForm5: the channel selection dialog.
#include "settings/Unit5.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace {
const QString kDefaultChannel = QStringLiteral("aula-de-sistemas");
}

TForm5::TForm5(const QString& filesDirectory, QWidget* parent)
    : QDialog(parent), filesDirectory_(filesDirectory)
{
    setWindowTitle(QStringLiteral("Seleccionar Canal"));
    auto* layout = new QVBoxLayout(this);
    auto* entry = new QGroupBox(QStringLiteral("Entrar en el Canal ... "), this);
    auto* entryLayout = new QVBoxLayout(entry);
    Edit1 = new QLineEdit(kDefaultChannel, entry);
    entryLayout->addWidget(Edit1);
    auto* list = new QGroupBox(
        QStringLiteral("Lista de Canales en el Servidor  ( click para seleccionar ) "), this);
    auto* listLayout = new QVBoxLayout(list);
    ListBox1 = new QListWidget(list);
    listLayout->addWidget(ListBox1);
    layout->addWidget(entry);
    layout->addWidget(list);
}

void TForm5::Reset()
{
    ListBox1->clear();
    Edit1->setText(kDefaultChannel);
}

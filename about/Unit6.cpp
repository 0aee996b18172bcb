// TForm6: the About box.
#include "about/Unit6.h"

#include <QLabel>
#include <QVBoxLayout>

TForm6::TForm6(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Acerca de ..."));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setFixedSize(273, 88);
    auto* layout = new QVBoxLayout(this);
    auto* name = new QLabel(QStringLiteral("Parlotex 1.0"), this);
    name->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);
}

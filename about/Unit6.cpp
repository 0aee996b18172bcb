// TForm6: the About box, two cycling, fading lines of text on a green gradient.
#include "about/Unit6.h"

#include "controls/Gradiente.h"
#include "platform/TextFade.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace {

TTextFader* MakeFader(TGradiente* parent, int top, const QColor& colour, const QStringList& lines)
{
    auto* fader = new TTextFader(parent);
    fader->setGeometry(8, top, 257, 16);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(13);
    font.setBold(true);
    fader->setFont(font);
    QPalette palette = fader->palette();
    palette.setColor(QPalette::WindowText, colour);
    fader->setPalette(palette);
    fader->SetTransparent(true);
    fader->SetLines(lines);
    // A screen reader can read every line at once, and the one on show as it changes.
    fader->setAccessibleDescription(lines.join(u'\n'));
    return fader;
}

// The name a screen reader gives a fader: the line fading in, or else the one shown.
void NameAfterLine(TTextFader* fader)
{
    const QString incoming = fader->IncomingLine();
    const QString line = incoming.isEmpty() ? fader->ShownLine() : incoming;
    if (fader->accessibleName() != line)
        fader->setAccessibleName(line);
}

} // namespace

TForm6::TForm6(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Acerca de ..."));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setFixedSize(273, 88);
    QFont formFont(QStringLiteral("MS Sans Serif"));
    formFont.setPixelSize(11);
    setFont(formFont);

    Gradiente1 = new TGradiente(this);
    Gradiente1->SetColorDesde(QColor(0x00, 0x40, 0x00));
    Gradiente1->SetColorHasta(QColor(0x80, 0xFF, 0x80));
    Gradiente1->SetCiclico(false);
    Gradiente1->SetColorNotOver(Qt::white);
    Gradiente1->SetTiempoApagado(1);
    Gradiente1->setAccessibleName(QStringLiteral("Acerca de Parlotex"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Gradiente1);

    TextFader1 =
        MakeFader(Gradiente1, 16, QColor(0x00, 0xFF, 0x00),
                  {QStringLiteral("Parlotex 1.0"), QStringLiteral("Programa simple de Chat"),
                   QStringLiteral("para IRC"), QStringLiteral("Sevilla, marzo de 2025")});
    TextFader2 =
        MakeFader(Gradiente1, 56, QGuiApplication::palette().color(QPalette::WindowText),
                  {QStringLiteral("Proyecto Parlotex"), QStringLiteral("parlotex@example.org"),
                   QStringLiteral("https://parlotex.example.org")});
    // The faders repaint whenever their line changes.
    TextFader1->installEventFilter(this);
    TextFader2->installEventFilter(this);

    // Closing (close box, Escape or any other end of the dialog) hides the box.
    connect(this, &QDialog::finished, this, &TForm6::FormClose);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TForm6::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

bool TForm6::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && (watched == TextFader1 || watched == TextFader2))
        NameAfterLine(static_cast<TTextFader*>(watched));
    return QDialog::eventFilter(watched, event);
}

void TForm6::FormShow()
{
    TextFader1->SetActive(true);
    TextFader2->SetActive(true);
}

void TForm6::FormClose()
{
    TextFader1->SetActive(false);
    TextFader2->SetActive(false);
}

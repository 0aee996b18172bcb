// TPUPanel: the collapsible titled panel.
#include "controls/PUPanel.h"

#include "controls/PanelGeometry.h"

#include <QMouseEvent>
#include <QPainter>

// Builds a panel whose title bar is a child TPanel, while the panel itself paints the button
// beside it and handles the presses. A press on the button runs Abrir or Cerrar, which change the
// height by the stored body height and then flip abierto_. That flag decides whether the button
// shows a plus or a minus.
TPUPanel::TPUPanel(QWidget* parent) : TPanel(parent), BarraTitulo(nullptr)
{
    abierto_ = true;
    resize(250, 200);
    anchoTitulo_ = 25;
    colorTitulo_ = QColor(0, 128, 0);
    colorBoton_ = QColor(0, 0, 128);
    SetColor(QColor(128, 128, 128));

    BarraTitulo = new TPanel(this);
    BarraTitulo->setGeometry(0, 0, width() - anchoTitulo_, anchoTitulo_);
    BarraTitulo->SetColor(colorTitulo_);
    BarraTitulo->SetBevelWidth(BevelWidth());

    // With the defaults this is 200 - 25 = 175, so closing leaves just the 25 pixels of the bar.
    alturaCuerpo_ = height() - anchoTitulo_;
    BarraTitulo->setFont(font());
    caption_ = QStringLiteral("PUPanel");
    BarraTitulo->SetText(caption_);
    colorFuenteBoton_ = QColor(255, 255, 255);
}

void TPUPanel::SetColorFuenteBoton(const QColor& color)
{
    colorFuenteBoton_ = color;
    repaint();
}

void TPUPanel::SetCaption(const QString& caption)
{
    caption_ = caption;
    BarraTitulo->SetText(caption);
}

void TPUPanel::SetAnchoTitulo(int height)
{
    anchoTitulo_ = height;
    BarraTitulo->resize(BarraTitulo->width(), height);
    // The parameter hides the height() method, hence this->height(). On an open panel 200 high, a
    // title height of 40 leaves a body of 160.
    alturaCuerpo_ = this->height() - height;
    BarraTitulo->resize(width() - height, BarraTitulo->height());
    repaint();
}

void TPUPanel::SetColorTitulo(const QColor& color)
{
    colorTitulo_ = color;
    BarraTitulo->SetColor(color);
}

void TPUPanel::SetColorBoton(const QColor& color)
{
    colorBoton_ = color;
    repaint();
}

void TPUPanel::Abrir()
{
    if (abierto_)
        return;
    // resizeEvent does not touch alturaCuerpo_, so the loop's bound holds while the size changes.
    for (int i = 0; i < alturaCuerpo_; ++i)
        resize(width(), height() + 1);
    abierto_ = true;
}

void TPUPanel::Cerrar()
{
    if (!abierto_)
        return;
    for (int i = 0; i < alturaCuerpo_; ++i)
        resize(width(), height() - 1);
    abierto_ = false;
}

void TPUPanel::paintEvent(QPaintEvent* event)
{
    TPanel::paintEvent(event);
    // At 250 wide, with a title height of 25 and a bevel of 1, the square covers x 226 to 248 and
    // y 1 to 23.
    const PanelButtonGeometry button = PanelButton(width(), anchoTitulo_, BevelWidth(), abierto_);
    QPainter painter(this);
    if (!button.square.isEmpty())
        painter.fillRect(button.square, colorBoton_);
    if (!button.horizontal.isEmpty())
        painter.fillRect(button.horizontal, colorFuenteBoton_);
    if (!button.vertical.isEmpty())
        painter.fillRect(button.vertical, colorFuenteBoton_);
}

void TPUPanel::mousePressEvent(QMouseEvent* event)
{
    TPanel::mousePressEvent(event);
    // Must follow the base call, which ignores the event; accepting it keeps the press from going
    // on to the parent widget.
    event->accept();
    const QPoint at = event->position().toPoint();
    if (!HitsPanelButton(width(), anchoTitulo_, BevelWidth(), at.x(), at.y()))
        return;
    if (abierto_)
        Cerrar();
    else
        Abrir();
}

void TPUPanel::resizeEvent(QResizeEvent* event)
{
    // Keeps the title bar across the top, clear of the button square. The body height is
    // left alone.
    TPanel::resizeEvent(event);
    // The bar is null until the constructor creates it.
    if (BarraTitulo)
        BarraTitulo->resize(width() - anchoTitulo_, anchoTitulo_);
}

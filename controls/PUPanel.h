// TPUPanel: a panel with a title bar and a square button that collapses it up to the bar
// and expands it back.
#pragma once

#include "controls/Panel.h"

#include <QColor>
#include <QString>

class TPUPanel : public TPanel {
    Q_OBJECT
    Q_PROPERTY(QColor ColorFuenteBoton READ ColorFuenteBoton WRITE SetColorFuenteBoton)
    Q_PROPERTY(bool Abierto READ Abierto)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int AnchoTitulo READ AnchoTitulo WRITE SetAnchoTitulo)
    Q_PROPERTY(QColor ColorTitulo READ ColorTitulo WRITE SetColorTitulo)
    Q_PROPERTY(QColor ColorBoton READ ColorBoton WRITE SetColorBoton)
public:
    explicit TPUPanel(QWidget* parent = nullptr);

    // Expands a closed panel by its body height, one pixel at a time; nothing when open.
    void Abrir();
    // Collapses an open panel by its body height, one pixel at a time; nothing when closed.
    void Cerrar();

    // The colour of the minus or plus on the button.
    QColor ColorFuenteBoton() const { return colorFuenteBoton_; }
    void SetColorFuenteBoton(const QColor& color);

    bool Abierto() const { return abierto_; }

    // The title, shown by the title bar.
    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);

    // The height of the title bar and the side of the button square. Setting it re-takes the
    // body height from the current height.
    int AnchoTitulo() const { return anchoTitulo_; }
    void SetAnchoTitulo(int height);

    QColor ColorTitulo() const { return colorTitulo_; }
    void SetColorTitulo(const QColor& color);

    // The fill colour of the button square.
    QColor ColorBoton() const { return colorBoton_; }
    void SetColorBoton(const QColor& color);

    // The distance that collapsing removes and expanding adds back.
    int AlturaCuerpo() const { return alturaCuerpo_; }

    TPanel* BarraTitulo;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QColor colorFuenteBoton_;
    QString caption_;
    bool abierto_ = true;
    int alturaCuerpo_ = 0;
    int anchoTitulo_ = 0;
    QColor colorTitulo_;
    QColor colorBoton_;
};

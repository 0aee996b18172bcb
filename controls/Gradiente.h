// TGradiente: a container painted with a straight or mirrored colour gradient, with an
// optional centred caption whose colour fades when the mouse enters or leaves.
#pragma once

#include "controls/GradientBands.h"
#include "platform/TextFade.h"

#include <QColor>
#include <QTimer>
#include <QWidget>
#include <optional>
#include <vector>

// dHorizontal: bands span the width and follow one another downwards; dVertical: they span
// the height and follow one another rightwards.
enum class TDireccion : quint8 { dHorizontal = 0, dVertical = 1 };

class TGradiente : public QWidget, public BackgroundPainter {
    Q_OBJECT
public:
    explicit TGradiente(QWidget* owner = nullptr);

    // Caption colour at the end of the fade when the mouse enters; no repaint.
    void SetColorOver(const QColor& colour) { colorOver_ = colour; }
    QColor ColorOver() const { return colorOver_; }
    // Caption colour at the end of the fade when the mouse leaves, and in every ordinary paint.
    void SetColorNotOver(const QColor& colour);
    QColor ColorNotOver() const { return colorNotOver_; }
    void SetDireccion(TDireccion direccion);
    TDireccion Direccion() const { return direccion_; }
    // Mirrored: start to end over the first half and back over the second.
    void SetCiclico(bool ciclico);
    bool Ciclico() const { return ciclico_; }
    void SetColorDesde(const QColor& colour);
    QColor ColorDesde() const { return colorDesde_; }
    void SetColorHasta(const QColor& colour);
    QColor ColorHasta() const { return colorHasta_; }
    // Nominal length of one caption fade in ms; values <= 0 are ignored.
    void SetTiempoApagado(qint32 ms);
    qint32 TiempoApagado() const { return tiempoApagado_; }
    void SetCaption(const QString& caption);
    QString Caption() const { return caption_; }

    // The ordinary picture (gradient and caption) over area, for a transparent child.
    void PaintBackground(QPainter& painter, const QRect& area) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void PaintGradient(QPainter& painter) const;
    void PaintCaption(QPainter& painter, const QColor& colour) const;
    void FundirTexto(QPainter& painter, const QColor& desde, const QColor& hasta);
    void DrawFadeSteps(QPainter& painter, const std::vector<Rgb>& steps) const;
    void ScheduleFadeStep();
    void FadeTick();
    void MouseChange(bool over);

    bool PintarFondo = true;
    QColor colorOver_ = Qt::white;
    QColor colorNotOver_ = Qt::black;
    TDireccion direccion_ = TDireccion::dHorizontal;
    bool ciclico_ = true;
    QColor colorDesde_{0x80, 0x00, 0x80};
    QColor colorHasta_{0x00, 0xFF, 0xFF};
    bool RatonEncima = false;
    bool CambioPendiente = false;
    qint32 tiempoApagado_ = 500;
    QString caption_;

    // The caption fade under way, and the steps its timer has made due for the next paint.
    std::optional<CaptionFade> fade_;
    std::vector<Rgb> dueSteps_;
    QTimer fadeTimer_;
};

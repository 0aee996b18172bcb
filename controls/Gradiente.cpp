// TGradiente: a container painted with a straight or mirrored colour gradient, with an
// optional centred caption whose colour fades when the mouse enters or leaves.
#include "controls/Gradiente.h"

#include "platform/TickCount.h"

#include <QPainter>

namespace {

// Paints a gradient with a caption over it, and fades the caption by repainting it alone. A mouse
// change sets flags and repaints at once; that paint starts the fade, and a single-shot timer then
// brings each later step through another paint. PintarFondo is false only during those
// caption-only paints, so any other paint draws the gradient again. The flags work because
// repaint() paints before it returns.
Rgb Channels(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return {rgb.red(), rgb.green(), rgb.blue()};
}

QColor ToColor(Rgb rgb)
{
    return QColor(rgb.r, rgb.g, rgb.b);
}

} // namespace

TGradiente::TGradiente(QWidget* owner) : QWidget(owner)
{
    // The hover repaint draws only the caption over what is already on screen.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(100, 50);
    // Each step arms the timer anew with its own delay, which can be as short as 1 ms, hence the
    // precise type.
    fadeTimer_.setSingleShot(true);
    fadeTimer_.setTimerType(Qt::PreciseTimer);
    connect(&fadeTimer_, &QTimer::timeout, this, &TGradiente::FadeTick);
}

void TGradiente::SetColorNotOver(const QColor& colour)
{
    colorNotOver_ = colour;
    repaint();
}

void TGradiente::SetDireccion(TDireccion direccion)
{
    if (direccion == direccion_)
        return;
    direccion_ = direccion;
    repaint();
}

void TGradiente::SetCiclico(bool ciclico)
{
    ciclico_ = ciclico;
    repaint();
}

void TGradiente::SetColorDesde(const QColor& colour)
{
    if (colour == colorDesde_)
        return;
    colorDesde_ = colour;
    repaint();
}

void TGradiente::SetColorHasta(const QColor& colour)
{
    if (colour == colorHasta_)
        return;
    colorHasta_ = colour;
    repaint();
}

// A fade under way keeps its pace, since it took its wait when it was created.
void TGradiente::SetTiempoApagado(qint32 ms)
{
    if (ms > 0)
        tiempoApagado_ = ms;
}

void TGradiente::SetCaption(const QString& caption)
{
    caption_ = caption;
    setAccessibleName(caption);
    repaint();
}

void TGradiente::PaintGradient(QPainter& painter) const
{
    const bool rows = direccion_ == TDireccion::dHorizontal;
    const int length = rows ? height() : width();
    for (const Band& band :
         GradientBands(Channels(colorDesde_), Channels(colorHasta_), ciclico_, length)) {
        // A side shorter than 256 pixels leaves some bands empty.
        if (band.to <= band.from)
            continue;
        const QRect area = rows ? QRect(0, band.from, width(), band.to - band.from)
                                : QRect(band.from, 0, band.to - band.from, height());
        painter.fillRect(area, ToColor(band.colour));
    }
}

void TGradiente::PaintCaption(QPainter& painter, const QColor& colour) const
{
    painter.setFont(font());
    painter.setPen(colour);
    const QFontMetrics metrics(font());
    const int x = (width() - metrics.horizontalAdvance(caption_)) / 2;
    const int y = (height() - metrics.height()) / 2;
    // drawText takes the baseline, so the ascent is added to the top of the centred line.
    painter.drawText(QPoint(x, y + metrics.ascent()), caption_);
}

void TGradiente::DrawFadeSteps(QPainter& painter, const std::vector<Rgb>& steps) const
{
    // Each step draws the same glyphs over the previous ones, without erasing them.
    for (const Rgb& step : steps)
        PaintCaption(painter, ToColor(step));
}

// Replaces any fade under way and starts from the full desde colour. Steps with no wait, such as
// 255 steps in 100 ms, are all drawn within this paint; otherwise the timer brings them.
void TGradiente::FundirTexto(QPainter& painter, const QColor& desde, const QColor& hasta)
{
    fade_.emplace(Channels(desde), Channels(hasta), tiempoApagado_, GetTickCount());
    DrawFadeSteps(painter, fade_->DueSteps(GetTickCount()));
    ScheduleFadeStep();
}

void TGradiente::ScheduleFadeStep()
{
    if (!fade_ || fade_->Finished()) {
        fade_.reset();
        fadeTimer_.stop();
        return;
    }
    // Starting the timer again also drops a tick still pending for a replaced fade.
    fadeTimer_.start(fade_->MsToNextStep(GetTickCount()));
}

// Collects the due steps and hands them to paintEvent through dueSteps_, since a widget is painted
// from its paint event. If the timer fires early nothing is due, and the timer is armed for the
// rest of the wait.
void TGradiente::FadeTick()
{
    if (!fade_)
        return;
    dueSteps_ = fade_->DueSteps(GetTickCount());
    if (!dueSteps_.empty()) {
        PintarFondo = false;
        repaint();
        PintarFondo = true;
        dueSteps_.clear();
    }
    ScheduleFadeStep();
}

void TGradiente::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (PintarFondo)
        PaintGradient(painter);
    if (caption_.isEmpty())
        return;
    if (CambioPendiente) {
        // Cleared first, so that later paints do not start the fade again.
        CambioPendiente = false;
        if (RatonEncima)
            FundirTexto(painter, colorNotOver_, colorOver_);
        else
            FundirTexto(painter, colorOver_, colorNotOver_);
    } else if (!dueSteps_.empty()) {
        DrawFadeSteps(painter, dueSteps_);
    } else {
        PaintCaption(painter, colorNotOver_);
    }
}

// Shows the resting caption colour whatever the hover or fade state, and changes neither.
// Intersecting the clip keeps the caller's own clip in force, and restore() gives back its pen and
// font.
void TGradiente::PaintBackground(QPainter& painter, const QRect& area) const
{
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    PaintGradient(painter);
    if (!caption_.isEmpty())
        PaintCaption(painter, colorNotOver_);
    painter.restore();
}

// Without a caption, or with equal colours, there is nothing to fade and nothing is repainted.
// Otherwise paintEvent reads RatonEncima for the direction of the fade, so it must be set before
// the repaint.
void TGradiente::MouseChange(bool over)
{
    PintarFondo = false;
    if (!caption_.isEmpty() && colorOver_ != colorNotOver_) {
        RatonEncima = over;
        CambioPendiente = true;
        repaint();
    }
    PintarFondo = true;
}

void TGradiente::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    MouseChange(true);
}

void TGradiente::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    MouseChange(false);
}

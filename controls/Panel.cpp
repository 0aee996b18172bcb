// TPanel: bevel, background and caption.
#include "controls/Panel.h"

#include <QPainter>
#include <qdrawutil.h>

// Keeps a colour, a bevel width and a text, and draws them in that order, so the bevel and text
// lie over the fill. The setters only schedule a paint with update(), so several changes can share
// one. The colour starts as the palette's button colour.
TPanel::TPanel(QWidget* parent) : QWidget(parent), color_(palette().color(QPalette::Button)) {}

void TPanel::SetColor(const QColor& color)
{
    color_ = color;
    update();
}

void TPanel::SetBevelWidth(int width)
{
    bevelWidth_ = width;
    update();
}

void TPanel::SetText(const QString& text)
{
    text_ = text;
    update();
}

void TPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), color_);
    if (bevelWidth_ > 0)
        qDrawShadePanel(&painter, rect(), palette(), false, bevelWidth_);
    if (!text_.isEmpty()) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect(), Qt::AlignCenter, text_);
    }
}

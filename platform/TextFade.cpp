// TTextFader: a label that shows one of its lines at a time and cross-fades to the next on a
// timer.
#include "platform/TextFade.h"

#include <QPainter>

namespace {

// Paints the label from the state of a FadeCycle, which a one-shot timer drives. SetLines,
// SetActive and Tick change the cycle, then call Schedule, which arms the timer for the next step,
// and ask for a repaint. paintEvent only reads the cycle: it takes a fresh Background and has
// PaintCrossFade draw both lines over it.
QImage WithText(const QImage& background, const QFont& font, const QColor& colour,
                const QString& text)
{
    QImage image = background;
    if (text.isEmpty())
        return image;
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(colour);
    const QRect area(QPoint(0, 0), image.deviceIndependentSize().toSize());
    painter.drawText(area, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap, text);
    return image;
}

} // namespace

void PaintCrossFade(QPainter& painter, const QImage& background, const QFont& font,
                    const QColor& colour, const QString& from, const QString& to, int blend)
{
    painter.drawImage(0, 0, WithText(background, font, colour, from));
    if (blend <= 0)
        return;
    // Both images hold the same background, so where it is opaque the blend leaves it unchanged;
    // at 25 the old text keeps 75 percent of its strength.
    painter.setOpacity(blend / 100.0);
    painter.drawImage(0, 0, WithText(background, font, colour, to));
    painter.setOpacity(1.0);
}

TTextFader::TTextFader(QWidget* parent) : QWidget(parent)
{
    // Every pixel is painted from the fader's own image, background included.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(width(), 16);
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &TTextFader::Tick);
}

void TTextFader::SetLines(const QStringList& lines)
{
    lines_ = lines;
    cycle_.SetLineCount(static_cast<int>(lines.size()));
    Schedule();
    update();
}

void TTextFader::SetActive(bool active)
{
    if (active == cycle_.Active())
        return;
    cycle_.SetActive(active);
    // Time is counted from here, so the first Tick does not hand the cycle the time spent switched
    // off.
    clock_.start();
    Schedule();
    update();
}

void TTextFader::SetTransparent(bool transparent)
{
    transparent_ = transparent;
    update();
}

QString TTextFader::ShownLine() const
{
    return Line(cycle_.Current());
}
QString TTextFader::IncomingLine() const
{
    return Line(cycle_.Incoming());
}

QString TTextFader::Line(int index) const
{
    return index >= 0 && index < lines_.size() ? lines_[index] : QString();
}

void TTextFader::Tick()
{
    // restart() returns the time gone by and begins the next measure at once, so a late timeout is
    // made up for by several steps in one Tick.
    cycle_.Advance(clock_.restart());
    Schedule();
    update();
}

void TTextFader::Schedule()
{
    const int ms = cycle_.MsToNextStep();
    if (ms < 0)
        timer_.stop();
    else
        timer_.start(ms);
}

QImage TTextFader::Background() const
{
    const qreal ratio = devicePixelRatioF();
    QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    const QWidget* behind = transparent_ && parentWidget() ? parentWidget() : this;
    // A cast sideways, from the widget to an interface QWidget does not have: it gives null for a
    // widget that does not implement it, and a flat colour is used.
    const auto* source = dynamic_cast<const BackgroundPainter*>(behind);
    if (!source) {
        image.fill(behind->palette().color(behind->backgroundRole()));
        return image;
    }
    QPainter painter(&image);
    // The source paints in the parent's coordinates, so the origin is shifted: for a fader at (40,
    // 10), the parent's point (40, 10) lands on the image's (0, 0).
    painter.translate(-pos());
    source->PaintBackground(painter, geometry());
    return image;
}

void TTextFader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintCrossFade(painter, Background(), font(), palette().color(QPalette::WindowText),
                   ShownLine(), IncomingLine(), cycle_.Blend());
}

// TTextFader: a label that shows one of its lines at a time and cross-fades to the next on a
// timer.
#pragma once

#include "platform/FadeCycle.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

// A parent that paints its own picture behind a transparent child, into the child's image.
class BackgroundPainter {
public:
    // Paints what the parent shows over area (in the parent's coordinates) with painter.
    virtual void PaintBackground(QPainter& painter, const QRect& area) const = 0;

protected:
    ~BackgroundPainter() = default;
};

// One frame of a cross-fade: background, then from's text, then to's text blended in by blend
// percent; the text centred, word-wrapped, in the font and colour given.
void PaintCrossFade(QPainter& painter, const QImage& background, const QFont& font,
                    const QColor& colour, const QString& from, const QString& to, int blend);

class TTextFader : public QWidget {
    Q_OBJECT
public:
    explicit TTextFader(QWidget* parent = nullptr);

    // Setting the lines rewinds to the empty text.
    void SetLines(const QStringList& lines);
    const QStringList& Lines() const { return lines_; }

    // On: the first step comes after a few milliseconds, after the line shown last. Off: the
    // fader keeps showing its current line.
    void SetActive(bool active);
    bool Active() const { return cycle_.Active(); }

    void SetFadeStep(int points) { cycle_.SetFadeStep(points); }
    int FadeStep() const { return cycle_.FadeStep(); }
    void SetFadeDelay(int ms) { cycle_.SetFadeDelay(ms); }
    int FadeDelay() const { return cycle_.FadeDelay(); }
    void SetLineDelay(int ms) { cycle_.SetLineDelay(ms); }
    int LineDelay() const { return cycle_.LineDelay(); }
    void SetRepeatCount(int rounds) { cycle_.SetRepeatCount(rounds); }
    int RepeatCount() const { return cycle_.RepeatCount(); }

    // Transparent: the parent's picture shows behind the text; otherwise the fader's own
    // window colour does.
    void SetTransparent(bool transparent);
    bool Transparent() const { return transparent_; }

    // The text fully shown (empty before the first line has faded in) and the one fading in.
    QString ShownLine() const;
    QString IncomingLine() const;
    int Blend() const { return cycle_.Blend(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Tick();
    void Schedule();
    QString Line(int index) const;
    QImage Background() const;

    QStringList lines_;
    FadeCycle cycle_;
    bool transparent_ = false;
    QTimer timer_;
    QElapsedTimer clock_;
};

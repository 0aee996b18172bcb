// TPanel: a plain panel with a raised bevel, a background colour and a centred caption.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class TPanel : public QWidget {
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent = nullptr);

    QColor Color() const { return color_; }
    void SetColor(const QColor& color);

    // The width of the raised bevel along the edges.
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int width);

    // The text shown centred on the panel.
    QString Text() const { return text_; }
    void SetText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    int bevelWidth_ = 1;
    QString text_;
};

// TForm6: the About box, two cycling, fading lines of text on a green gradient.
#pragma once

#include <QDialog>

class TGradiente;
class TTextFader;

class TForm6 : public QDialog {
    Q_OBJECT
public:
    explicit TForm6(QWidget* parent = nullptr);

    TGradiente* Gradiente1;
    TTextFader* TextFader1;
    TTextFader* TextFader2;

protected:
    void showEvent(QShowEvent* event) override;
    // Keeps each fader's accessible name on the line it shows.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void FormClose();
};

// TForm5: the channel selection dialog, its list of favourite channels and the chosen channel.
#pragma once

#include "settings/ValueField.h"

#include <QByteArray>
#include <QDialog>
#include <QString>

class ListEditor;
class QGroupBox;
class QListWidget;
class QPushButton;
class QToolButton;

class TForm5 : public QDialog {
    Q_OBJECT
public:
    // Its list file, "Canales.cfg", lies in filesDirectory.
    explicit TForm5(const QString& filesDirectory, QWidget* parent = nullptr);

    // A new connection starts the dialog afresh: no channels listed, the default channel typed.
    void Reset();

    // Closing by any way saves the list.
    void done(int result) override;

    QGroupBox* GroupBox1;
    ValueField* Edit1;    // the channel to enter
    QPushButton* BitBtn1; // "Entrar"
    QPushButton* BitBtn2; // "Cancelar"
    QGroupBox* GroupBox2;
    QListWidget* ListBox1;     // the favourite channels, sorted without regard to letter case
    QToolButton* SpeedButton1; // "Añadir"
    QToolButton* SpeedButton2; // "Eliminar"

    // The channel chosen last, without "#"; empty when none was chosen.
    QByteArray CanalElegido;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormShow();
    void FormClose();
    void ListBox1Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void BitBtn1Click();
    void BitBtn2Click();
    QString ListPath() const;

    const QString filesDirectory_;
    ListEditor* channels_;
};

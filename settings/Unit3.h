// TForm3: the connection settings dialog, with the five connection settings and the list of
// known servers, kept in "ConfigIRC.cfg" and "Servidores.cfg".
#pragma once

#include <QDialog>
#include <QString>

class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class TPUPanel;

class TForm3 : public QDialog {
    Q_OBJECT
public:
    // Its files lie in filesDirectory. Loads them at once; a failure is reported in the
    // failure box and the dialog is created all the same.
    explicit TForm3(const QString& filesDirectory, QWidget* parent = nullptr);

    // Saves on every way of closing; a failure is reported and the dialog closes anyway.
    void done(int result) override;

    TPUPanel* PUPanel1;
    QLineEdit* Edit1; // server host
    QLineEdit* Edit2; // port
    QLineEdit* Edit5; // nick
    QLineEdit* Edit3; // user name
    QLineEdit* Edit4; // full name
    QGroupBox* GroupBox1;
    QListWidget* ListBox1;     // the known servers, sorted without regard to case
    QToolButton* SpeedButton1; // "Añadir"
    QToolButton* SpeedButton2; // "Eliminar"
    QPushButton* BitBtn1;      // "OK"

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Loads the settings, opens the panel and loads the server list, stopping at a failure.
    void FormShow();
    void LoadSettings();
    void LoadServers();
    void FormClose();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void ListBox1Click();

    QString FilePath(const QString& name) const;
    QStringList Servers() const;

    const QString filesDirectory_;
    bool serversLoaded_ = false; // the server list has been read from its file at least once
};

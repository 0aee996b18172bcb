// TForm3: the connection settings dialog, with the five connection settings and the list of
// known servers, kept in "ConfigIRC.cfg" and "Servidores.cfg".
#pragma once

#include "protocol/ClientWindows.h"
#include "settings/Options.h"
#include "settings/ValueField.h"

#include <QByteArray>
#include <QDialog>
#include <QString>

class ListEditor;
class QCheckBox;
class QGroupBox;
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

    // A setting's bytes: as read from the file while the user leaves its field unchanged,
    // otherwise what the field shows, in UTF-8.
    QByteArray Value(Setting setting) const;
    // Puts bytes into a setting's field, as a value read from the file is.
    void SetValue(Setting setting, const QByteArray& bytes);
    // Where a file of this name lies beside the settings files, and their folder.
    QString FilePath(const QString& name) const;
    const QString& FilesFolder() const { return filesDirectory_; }
    // The options as the dialog shows them.
    Options CurrentOptions() const;

    TPUPanel* PUPanel1;
    ValueField* Edit1; // server host
    ValueField* Edit2; // port
    ValueField* Edit5; // nick
    ValueField* Edit3; // user name
    ValueField* Edit4; // full name
    QGroupBox* GroupBox1;
    QListWidget* ListBox1;     // the known servers, sorted without regard to case
    QToolButton* SpeedButton1; // "Añadir"
    QToolButton* SpeedButton2; // "Eliminar"
    QCheckBox* CheckBox1;      // "Guardar las conversaciones en el disco"
    QPushButton* BitBtn1;      // "OK"

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Loads the settings, opens the panel and loads the server list, stopping at a failure.
    void FormShow();
    void LoadSettings();
    void LoadServers();
    void LoadOptions();
    void FormClose();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void ListBox1Click();

    ValueField* Field(Setting setting) const;

    const QString filesDirectory_;
    ListEditor* servers_;
    bool serversLoaded_ = false;    // the server list has been read from its file at least once
    QList<QByteArray> optionsRead_; // the options file's lines as last read, written back
};

// TForm3: the connection settings dialog, with the five connection settings.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

class TForm3 : public QDialog {
    Q_OBJECT
public:
    // Its files lie in filesDirectory.
    explicit TForm3(const QString& filesDirectory, QWidget* parent = nullptr);

    QLineEdit* Edit1; // server host
    QLineEdit* Edit2; // port
    QLineEdit* Edit5; // nick
    QLineEdit* Edit3; // user name
    QLineEdit* Edit4; // full name

private:
    const QString filesDirectory_;
};

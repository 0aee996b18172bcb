// TForm3: the connection settings dialog, with the five connection settings.
#pragma once

#include <QDialog>

class QLineEdit;

class TForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

    QLineEdit* Edit1; // server host
    QLineEdit* Edit2; // port
    QLineEdit* Edit5; // nick
    QLineEdit* Edit3; // user name
    QLineEdit* Edit4; // full name
};

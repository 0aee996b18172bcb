// TForm5: the channel selection dialog and the chosen channel.
#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>

class QLineEdit;
class QListWidget;

class TForm5 : public QDialog {
    Q_OBJECT
public:
    // Its list file lies in filesDirectory.
    explicit TForm5(const QString& filesDirectory, QWidget* parent = nullptr);

    // A new connection starts the dialog afresh: no channels listed, the default channel typed.
    void Reset();

    QLineEdit* Edit1;      // the channel to enter
    QListWidget* ListBox1; // the favourite channels

    // The channel chosen last, without "#"; empty when none was chosen.
    QByteArray CanalElegido;

private:
    const QString filesDirectory_;
};

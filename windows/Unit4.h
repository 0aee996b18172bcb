// TForm4: the status window ("#Status", raw server traffic) and the private conversation window.
#pragma once

#include "windows/ConversationWindow.h"

class Memo;
class QLineEdit;
class QToolButton;

class TForm4 : public ConversationWindow {
    Q_OBJECT
public:
    // Creates the window shown as the active child of the host's frame, conversation empty.
    TForm4(ChatHost& host, WindowKind kind);

    Memo* Conversation() override { return Memo1; }

    QLineEdit* Edit1;
    QToolButton* SpeedButton1;
    Memo* Memo1;

protected:
    void closeEvent(QCloseEvent* event) override;
    // A private window completes its one nick.
    QList<QByteArray> CompletionsOf(QByteArrayView prefix) const override;

private:
    void FormShow();
};

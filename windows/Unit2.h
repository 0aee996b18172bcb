// TForm2: the window of one joined channel, with its conversation and its nick list.
#pragma once

#include "protocol/NickCompletion.h"
#include "windows/ConversationWindow.h"

#include <QPointer>
#include <vector>

class Memo;
class NickList;
class QLineEdit;
class QListView;
class QToolButton;

class TForm2 : public ConversationWindow {
    Q_OBJECT
public:
    // Creates the window shown as the active child of the host's frame, everything empty.
    explicit TForm2(ChatHost& host);
    // The private windows opened from the nick list go with it.
    ~TForm2() override;

    Memo* Conversation() override { return Memo1; }
    NickList* Nicks() override { return nicks_; }
    void MessageArrived(const QByteArray& sender, bool forUser) override;

    QLineEdit* Edit1;
    QToolButton* SpeedButton1;
    QWidget* Panel4;
    QWidget* Panel3;
    Memo* Memo1;
    QWidget* Panel2;
    QListView* ListBox1;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Enter in the nick list.
    bool eventFilter(QObject* watched, QEvent* event) override;
    QList<QByteArray> CompletionsOf(QByteArrayView prefix) const override;

private:
    void FormShow();
    void ListBox1DblClick();

    NickList* nicks_;
    RecentSpeakers speakers_;
    std::vector<QPointer<ConversationWindow>> ownedPrivates_;
};

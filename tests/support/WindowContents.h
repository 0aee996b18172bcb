// What conversation and channel windows show, read through their views, and joining a
// channel through the chooser as a user would.
#pragma once

#include "ModalAnswers.h"

#include "settings/Unit5.h"
#include "windows/ConversationWindow.h"
#include "windows/Memo.h"
#include "windows/Unit2.h"

#include <QListView>
#include <QPushButton>
#include <QStringList>

// Every line of a window's conversation as its view shows it.
inline QStringList Shown(ConversationWindow* window)
{
    QStringList lines;
    const Memo* memo = window->Conversation();
    for (qsizetype i = 0; i < memo->LineCount(); ++i)
        lines << memo->LineText(i);
    return lines;
}

// The rows a channel window's nick list shows.
inline QStringList Listed(TForm2* window)
{
    QStringList rows;
    const QAbstractItemModel* model = window->ListBox1->model();
    for (int row = 0; row < model->rowCount(); ++row)
        rows << model->data(model->index(row, 0)).toString();
    return rows;
}

// Answers the next chooser: types name in its field and presses "Entrar". Any other dialog
// is closed.
inline void AnswerChooserWith(const QString& name)
{
    AnswerNextModal([name](QWidget* modal) {
        if (auto* chooser = qobject_cast<TForm5*>(modal)) {
            chooser->Edit1->setText(name);
            chooser->BitBtn1->click();
        } else {
            CloseModal(modal);
        }
    });
}

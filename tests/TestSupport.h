// Helpers shared by the tests that drive real windows: answering modal dialogs and boxes.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>

// Runs answer(dialog) on the next modal widget that opens, from the event loop, once.
// The answer must close the dialog (accept, reject, click a button).
inline void AnswerNextModal(std::function<void(QWidget*)> answer)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer = std::move(answer)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        answer(modal);
    });
    timer->start();
}

// Fills the next input box with text and presses OK (or Cancel when ok is false).
inline void AnswerInputBox(const QString& text, bool ok = true)
{
    AnswerNextModal([text, ok](QWidget* box) {
        auto* dialog = qobject_cast<QDialog*>(box);
        if (auto* field = box->findChild<QLineEdit*>())
            field->setText(text);
        ok ? dialog->accept() : dialog->reject();
    });
}

// Records the text and caption of the next message box and presses its (first) button.
inline void AnswerMessageBox(QString* text = nullptr, QString* caption = nullptr)
{
    AnswerNextModal([text, caption](QWidget* box) {
        auto* message = qobject_cast<QMessageBox*>(box);
        if (text)
            *text = message ? message->text() : QString();
        if (caption)
            *caption = box->windowTitle();
        if (message)
            message->buttons().constFirst()->click();
        else
            qobject_cast<QDialog*>(box)->reject();
    });
}

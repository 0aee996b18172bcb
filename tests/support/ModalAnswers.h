// Answering modal dialogs and boxes from the event loop, as a user would.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

// Owner of the answers still waiting for their dialog, so that a test can drop them.
inline QObject& PendingAnswers()
{
    static QPointer<QObject> holder;
    if (!holder)
        holder = new QObject(qApp);
    return *holder;
}

// Drops the answers whose dialog never opened, so that none answers a later test's dialog.
inline void CancelPendingAnswers()
{
    qDeleteAll(PendingAnswers().findChildren<QTimer*>(Qt::FindDirectChildrenOnly));
}

// Closes a modal widget: the first button of a message box, reject for other dialogs.
inline void CloseModal(QWidget* modal)
{
    auto* message = qobject_cast<QMessageBox*>(modal);
    if (message && !message->buttons().isEmpty())
        message->buttons().constFirst()->click();
    else if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
}

// Runs answer(dialog) on the next modal widget that opens, from the event loop, once; when
// which is given, on the next one for which it holds. The answer must close the dialog (accept,
// reject, click a button).
inline void AnswerNextModal(std::function<void(QWidget*)> answer,
                            std::function<bool(QWidget*)> which = {})
{
    auto* timer = new QTimer(&PendingAnswers());
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer,
                     [timer, answer = std::move(answer), which = std::move(which)] {
                         QWidget* modal = QApplication::activeModalWidget();
                         if (!modal || !modal->isVisible() || (which && !which(modal)))
                             return;
                         timer->stop();
                         timer->deleteLater();
                         answer(modal);
                     });
    timer->start();
}

// Polls from the event loop of an open dialog; once ready() holds, or after five seconds,
// calls then(ready()). The timer belongs to context, so it ends with the dialog.
inline void WhenReady(QObject* context, std::function<bool()> ready, std::function<void(bool)> then)
{
    auto* timer = new QTimer(context);
    auto deadline = std::make_shared<QDeadlineTimer>(5000);
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        const bool ok = ready();
        if (!ok && !deadline->hasExpired())
            return;
        timer->stop();
        timer->deleteLater();
        then(ok);
    });
    timer->start(10);
}

// Fills the next input box with text and presses OK (or Cancel when ok is false); records
// the box's caption and prompt when asked to.
inline void AnswerInputBox(const QString& text, bool ok = true, QString* caption = nullptr,
                           QString* prompt = nullptr)
{
    AnswerNextModal([text, ok, caption, prompt](QWidget* box) {
        auto* dialog = qobject_cast<QDialog*>(box);
        if (caption)
            *caption = box->windowTitle();
        if (prompt) {
            const auto* label = box->findChild<QLabel*>();
            *prompt = label ? label->text() : QString();
        }
        if (auto* field = box->findChild<QLineEdit*>())
            field->setText(text);
        ok ? dialog->accept() : dialog->reject();
    });
}

// Records the text and caption of the next message box (other than the box besides, when
// given) and presses its (first) button; a dialog under it is left alone.
inline void AnswerMessageBox(QString* text = nullptr, QString* caption = nullptr,
                             QPointer<QWidget> besides = nullptr)
{
    AnswerNextModal(
        [text, caption](QWidget* box) {
            if (text)
                *text = static_cast<QMessageBox*>(box)->text();
            if (caption)
                *caption = box->windowTitle();
            CloseModal(box);
        },
        [besides](QWidget* modal) {
            return modal != besides && qobject_cast<QMessageBox*>(modal) != nullptr;
        });
}

// Presses the given button of the next message box and keeps what the box showed.
struct Asked {
    bool asked = false;
    QString text;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};
inline void AnswerQuestion(QMessageBox::StandardButton answer, std::shared_ptr<Asked> asked)
{
    AnswerNextModal([answer, asked](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) {
            CloseModal(modal);
            return;
        }
        asked->asked = true;
        asked->text = box->text();
        asked->caption = box->windowTitle();
        asked->icon = box->icon();
        asked->buttons = box->standardButtons();
        box->button(answer)->click();
    });
}

// For steps that must show no message box: while it lives, every message box that opens is
// closed and its text kept.
class UnexpectedBoxes {
public:
    UnexpectedBoxes()
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            texts_.append(box->text());
            CloseModal(box);
        });
        timer_.start();
    }
    const QStringList& Texts() const { return texts_; }

private:
    QTimer timer_;
    QStringList texts_;
};

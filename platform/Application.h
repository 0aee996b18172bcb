// The application object and its default failure handler: a failure that escapes a command
// is shown in a box and the program carries on. Shift+F10 opens a context menu as the Menu key
// does.
#pragma once

#include <QApplication>
#include <exception>
#include <utility>

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows a failure's message in a box.
void ReportFailure(const std::exception& failure);

// Runs a command; a failure it raises is reported and ends that command only. Commands run
// through this so that no failure unwinds through the window library's own code.
template <typename F> void RunCommand(F&& command)
{
    try {
        std::forward<F>(command)();
    } catch (const std::exception& failure) {
        ReportFailure(failure);
    }
}

// A slot for connect() that runs a member function of obj as a command.
template <typename T> auto Command(T* obj, void (T::*member)())
{
    return [obj, member] { RunCommand([obj, member] { (obj->*member)(); }); };
}

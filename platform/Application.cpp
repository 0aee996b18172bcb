// The application object and its default failure handler.
#include "platform/Application.h"

#include "platform/Dialogs.h"

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Parlotex"));
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& failure) {
        ReportFailure(failure);
        return false;
    }
}

QString ApplicationTitle()
{
    return QStringLiteral("Parlotex");
}

void ReportFailure(const std::exception& failure)
{
    ShowFailure(QString::fromUtf8(failure.what()));
}

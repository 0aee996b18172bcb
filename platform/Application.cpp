// The application object and its default failure handler.
#include "platform/Application.h"

#include "platform/Dialogs.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Parlotex"));
    setDesktopFileName(QStringLiteral("parlotex"));
    setWindowIcon(QIcon(QStringLiteral(":/parlotex/parlotex.svg")));
    // The toolkit's own texts (box buttons, the save dialog, context menus) in Spanish, as the
    // rest of the client. Without the translations installed they stay in English.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    auto* translator = new QTranslator(this);
    if (translator->load(QLocale(QLocale::Spanish, QLocale::Spain), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);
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

// Start-up: the application object, the four forms, the message loop.
#include "app/Forms.h"
#include "platform/Application.h"
#include "settings/SettingsFolder.h"

#include <QStandardPaths>

int main(int argc, char** argv)
{
    Application app(argc, argv);
    Forms forms(
        SettingsFolder(QCoreApplication::applicationDirPath(),
                       QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)));
    forms.Form1.show();
    return app.exec();
}

// Start-up: the application object, the four forms, the message loop.
#include "app/Forms.h"
#include "platform/Application.h"

int main(int argc, char** argv)
{
    Application app(argc, argv);
    Forms forms(QCoreApplication::applicationDirPath());
    forms.Form1.show();
    return app.exec();
}

// The four forms that live for the whole run, created in start-up order.
#pragma once

#include "about/Unit6.h"
#include "app/Unit1.h"
#include "settings/Unit3.h"
#include "settings/Unit5.h"

#include <QString>

// filesDirectory is where the settings and list files lie: the one SettingsFolder chose in
// a real run, a scratch directory in tests.
struct Forms {
    explicit Forms(const QString& filesDirectory) : Form3(filesDirectory), Form5(filesDirectory)
    {
        Form1.UseDialogs(Form3, Form5, Form6);
    }

    TForm1 Form1; // the first created: the application's main window
    TForm3 Form3;
    TForm5 Form5;
    TForm6 Form6;
};

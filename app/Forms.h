// The four forms that live for the whole run, created in start-up order.
#pragma once

#include "about/Unit6.h"
#include "app/Unit1.h"
#include "settings/Unit3.h"
#include "settings/Unit5.h"

struct Forms {
    Forms() { Form1.UseDialogs(Form3, Form5, Form6); }

    TForm1 Form1; // the first created: the application's main window
    TForm3 Form3;
    TForm5 Form5;
    TForm6 Form6;
};

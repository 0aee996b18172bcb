// Modal showing of the program's dialogs.
#include "platform/ShowModal.h"

#include "platform/Failure.h"

#include <QDialog>

int ShowModal(QDialog& dialog)
{
    if (dialog.isVisible())
        throw Failure(QStringLiteral("Cannot make a visible window modal"));
    return dialog.exec();
}

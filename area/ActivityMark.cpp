// Marking windows with something new.
#include "area/ActivityMark.h"

#include <algorithm>

// Works out a window's mark from its previous one and puts it into words, keeping no state.
ActivityMark MarkAfterLine(ActivityMark now, bool active, bool forUser)
{
    if (active)
        return ActivityMark::None;
    // Relies on the enumerators' order, weakest first: ForUser stays ForUser when an ordinary line
    // follows.
    return std::max(now, forUser ? ActivityMark::ForUser : ActivityMark::NewLines);
}

QString MarkDescription(ActivityMark mark)
{
    switch (mark) {
    case ActivityMark::NewLines:
        return QStringLiteral("Líneas nuevas");
    case ActivityMark::ForUser:
        return QStringLiteral("Mensaje para usted");
    case ActivityMark::None:
        break;
    }
    // None gives an empty description, so clearing the mark clears the text.
    return QString();
}

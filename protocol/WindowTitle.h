// Window titles that show their text exactly.
#pragma once

#include <QString>

// The title to set for a window to show text as it is. Qt reads "[*]" in a title as the
// place of its modified marker and shows "[*][*]" as "[*]", so every "[*]" is doubled.
QString LiteralTitle(const QString& text);

// The conversation window's body: the conversation above the input strip.
#include "windows/BodyGeometry.h"

#include <algorithm>

// Works from the bottom up: the strip's height comes off the body first, the button is then set
// from the right edge, and the field gets the width left over.
BodyPlaces PlaceBodyParts(const QRect& body, const std::optional<StripMeasures>& strip)
{
    BodyPlaces places;
    const int stripHeight = strip ? strip->height : 0;
    // A body 20 high with a strip of 39 gives 0 here, and the strip then runs 19 past the bottom.
    const int conversationHeight = std::max(0, body.height() - stripHeight);
    places.conversation = QRect(body.x(), body.y(), body.width(), conversationHeight);
    if (!strip)
        return places;
    // Height 39 and margin 4 leave 31, so a button 25 high starts 3 below top.
    const int inner = strip->height - 2 * strip->margin;
    const int top = body.y() + conversationHeight + strip->margin;
    const int buttonX = body.x() + body.width() - strip->margin - strip->button.width();
    places.button =
        QRect(QPoint(buttonX, top + (inner - strip->button.height()) / 2), strip->button);
    const int fieldHeight = std::min(inner, strip->fieldHeight);
    const int fieldX = body.x() + strip->margin;
    places.field = QRect(fieldX, top + (inner - fieldHeight) / 2,
                         std::max(0, buttonX - strip->spacing - fieldX), fieldHeight);
    return places;
}

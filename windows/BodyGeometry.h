// Where a conversation window's parts lie inside its body: pure arithmetic on sizes.
#pragma once

#include <QRect>
#include <QSize>
#include <optional>

// The input strip's measures: its height and margins, the gap between the field and the save
// button, the button's size and the height the field asks for.
struct StripMeasures {
    int height = 39;
    int margin = 4;
    int spacing = 0;
    QSize button;
    int fieldHeight = 0;
};

struct BodyPlaces {
    QRect conversation;
    // Empty when the window shows no strip.
    QRect field;
    QRect button;
};

// The conversation fills the body above the strip, which keeps its height at the bottom. In
// the strip the button stands at the right and the field takes the width it leaves; both are
// centred in the strip's height, the field no taller than the strip's inside. No part gets a
// negative size however small the body.
BodyPlaces PlaceBodyParts(const QRect& body, const std::optional<StripMeasures>& strip);

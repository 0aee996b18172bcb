// Reading a conversation's view to assistive tools: the view's side of the bridge.
#pragma once

#include <QtGlobal>

class Memo;

// Lets assistive tools read every view's text; the first view made installs it, once.
void InstallMemoAccessible();

// Each tells assistive tools what changed, when any are listening: the lines from firstLine
// on were added; the text went away as a whole (so it is read again); the caret or the
// selection moved.
void AnnounceLinesAdded(Memo* memo, qsizetype firstLine);
void AnnounceCleared(Memo* memo);
void AnnounceSelection(Memo* memo);

// The look shared by conversation windows: input strip, conversation view and save button.
#pragma once

class QLineEdit;
class QListView;
class QToolButton;
class QWidget;
class Memo;

// Black input field with yellow bold Verdana, 11 pixels high.
void StyleInputField(QLineEdit* field);
// Black conversation with white bold Verdana, 11 pixels high.
void StyleConversation(Memo* memo);
// A flat save button of the given size with a picture and the hover hint.
void StyleSaveButton(QToolButton* button, int width, int height);
// Black nick list with aqua bold Verdana, 11 pixels high, rows 13 pixels high.
void StyleNickList(QListView* list);
// A panel without margins whose one control fills it.
QWidget* FillingPanel(QWidget* control);

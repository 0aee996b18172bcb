// A limit on what the user types into a field; text that the program sets may be longer.
#pragma once

class QLineEdit;

// The user can type or paste no more than max characters into the field; deleting from a
// longer text that the program put there stays possible.
void LimitTyping(QLineEdit* field, int max);

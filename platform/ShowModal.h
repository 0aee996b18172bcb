// Showing a dialog modally, as the original platform does: never one that is already showing.
#pragma once

class QDialog;

// Runs the dialog modally and returns its result. A dialog that is already visible (its modal
// loop is still open further down the stack) cannot be shown again: that raises a Failure.
int ShowModal(QDialog& dialog);

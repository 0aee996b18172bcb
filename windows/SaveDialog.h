// The dialog that asks where to save a conversation: the toolkit's own file dialog, with the
// kinds of entries and the dates in Spanish and columns wide enough for their headings.
#pragma once

#include <QFileDialog>
#include <QFileIconProvider>

// Names folders, drives, links and unknown entries in Spanish, which the toolkit's Spanish
// texts leave in English; files keep the description of their type. Safe to call from the
// thread that reads the folder.
class SpanishFileTypes : public QFileIconProvider {
public:
    QString type(const QFileInfo& info) const override;
};

class SaveDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit SaveDialog(QWidget* parent);

protected:
    // Once laid out, widens the columns, and the dialog where needed, until each heading shows
    // whole.
    void showEvent(QShowEvent* event) override;

private:
    SpanishFileTypes types_;
};

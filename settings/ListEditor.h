// The list editing that the settings dialog and the channel chooser share: a sorted list of
// names kept as bytes, adding through an input box, removing the selected entry after a
// question, and picking an entry into a field.
#pragma once

#include "settings/NameList.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QListWidget;
class ValueField;

class ListEditor : public QObject {
    Q_OBJECT
public:
    // The texts of the add box and of the removal question.
    struct Texts {
        QString addCaption;
        QString addPrompt;
        QString removeQuestion;
    };

    // Edits list; a picked entry goes into field. Both outlive the editor.
    ListEditor(QListWidget* list, ValueField* field, NameListKind kind, Texts texts);

    // Shows the lines of a list file, each at its sorted place; nothing is selected, and the
    // field is left as it is.
    void SetEntries(const QList<QByteArray>& lines);
    // The entries' bytes, in the list's order.
    QList<QByteArray> Entries() const;

    // Asks for a name and puts what it adds at its sorted place.
    void Add();
    // On an empty list, nothing; otherwise asks, and on Yes removes the selected entry, if any.
    // Afterwards nothing is selected and the field keeps its text.
    void Remove();
    // Copies the selected entry into the field.
    void Pick();

private:
    // Changes the list without the change counting as a pick.
    void Insert(qsizetype position, const QByteArray& entry);

    QListWidget* list_;
    ValueField* field_;
    NameListKind kind_;
    Texts texts_;
};

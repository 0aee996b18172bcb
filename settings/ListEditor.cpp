// The settings dialogs' shared list editing.
#include "settings/ListEditor.h"

#include "platform/Dialogs.h"
#include "settings/SettingsFiles.h"
#include "settings/ValueField.h"

#include <QItemSelectionModel>
#include <QListWidget>
#include <QSignalBlocker>

namespace {

// Where an entry keeps its bytes; its text shows them.
constexpr int kBytesRole = Qt::UserRole;

} // namespace

// The list is the QObject parent, so Qt deletes the editor along with it.
ListEditor::ListEditor(QListWidget* list, ValueField* field, NameListKind kind, Texts texts)
    : QObject(list), list_(list), field_(field), kind_(kind), texts_(std::move(texts))
{
}

void ListEditor::Insert(qsizetype position, const QByteArray& entry)
{
    auto* item = new QListWidgetItem(ShownValue(entry));
    // The bytes are kept beside the text because the text cannot always be turned back: ShownValue
    // shows a NUL as U+2400.
    item->setData(kBytesRole, entry);
    // Only the list widget's own signals are held back; its model still tells the view about the
    // new row.
    const QSignalBlocker quiet(list_);
    list_->insertItem(static_cast<int>(position), item);
}

void ListEditor::SetEntries(const QList<QByteArray>& lines)
{
    {
        const QSignalBlocker quiet(list_);
        list_->clear();
    }
    const QList<QByteArray> sorted = SortedEntries(lines);
    // The list was just emptied and i rises by one, so each insertion lands at the end, in sorted
    // order.
    for (qsizetype i = 0; i < sorted.size(); ++i)
        Insert(i, sorted[i]);
}

QList<QByteArray> ListEditor::Entries() const
{
    QList<QByteArray> entries;
    for (int i = 0; i < list_->count(); ++i)
        entries.append(list_->item(i)->data(kBytesRole).toByteArray());
    return entries;
}

void ListEditor::Add()
{
    QString typed;
    if (!InputValue(texts_.addCaption, texts_.addPrompt, typed))
        return;
    // The position is a row only while the list is in SortsBefore order, which SetEntries and
    // Insert at these positions keep.
    if (const auto addition = AddedEntry(kind_, Entries(), typed.toUtf8()))
        Insert(addition->position, addition->entry);
}

void ListEditor::Remove()
{
    if (list_->count() == 0 || !Confirm(texts_.removeQuestion))
        return;
    // Read after the question is answered, so what counts is the selection at that moment.
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    const QSignalBlocker quiet(list_);
    // takeItem hands the item over to the caller, so it has to be deleted here.
    if (!selected.isEmpty())
        delete list_->takeItem(list_->row(selected.constFirst()));
    // The list would select a neighbour of the removed entry by itself: the user picked none.
    list_->selectionModel()->clear();
}

void ListEditor::Pick()
{
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    // With nothing selected the field keeps its text.
    if (!selected.isEmpty())
        field_->SetBytes(selected.constFirst()->data(kBytesRole).toByteArray());
}

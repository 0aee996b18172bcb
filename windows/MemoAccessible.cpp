// Reading a conversation's view to assistive tools: its text line by line, the caret and the
// selection, and what changes in them.
#include "windows/MemoAccessible.h"

#include "windows/Memo.h"
#include "windows/MemoParts.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// A place's offset in the text that assistive tools read: every shown line followed by "\n".
int OffsetOf(const ConversationStore& store, Memo::Place place)
{
    // The sum is capped at INT_MAX, as the accessibility interface counts in int; places beyond
    // that all get the same offset.
    return ToInt(store.DisplayOffset(place.line) + place.column);
}

// The accessibility interface: offsets count every shown line followed by one "\n"; text is
// decoded only for the lines asked about.
class MemoAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit MemoAccessible(Memo* memo) : QAccessibleWidget(memo, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Tools reach the text methods below only through this cast. Other interfaces are left to
        // the base class.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // The constructor gives the role of editable text, so this flag is what tells tools that
        // nothing can be typed here.
        state.readOnly = true;
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    void selection(int index, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (index != 0 || selectionCount() == 0)
            return;
        // A selection made backwards has its caret before its anchor, so the two are put in order
        // before they become offsets. An index other than 0 has already returned with the empty
        // range 0, 0.
        const Memo::Place anchor = memo()->Anchor();
        const Memo::Place caret = memo()->Caret();
        *startOffset = Offset(std::min(anchor, caret));
        *endOffset = Offset(std::max(anchor, caret));
    }
    int selectionCount() const override { return memo()->Anchor() != memo()->Caret() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override
    {
        // The view has one selection at most, so adding one sets selection 0.
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int index) override
    {
        // Putting both ends at the caret makes selectionCount() zero while the caret stays where
        // it is.
        if (index == 0)
            memo()->Select(memo()->Caret(), memo()->Caret());
    }
    void setSelection(int index, int startOffset, int endOffset) override
    {
        if (index == 0)
            memo()->Select(PlaceOf(startOffset), PlaceOf(endOffset));
    }

    int cursorPosition() const override { return Offset(memo()->Caret()); }
    void setCursorPosition(int position) override
    {
        memo()->Select(PlaceOf(position), PlaceOf(position));
    }

    // Declaring text(int, int) in this class would hide the base's overload of the same name, so
    // that one is passed on explicitly.
    QString text(QAccessible::Text t) const override { return QAccessibleWidget::text(t); }

    QString text(int startOffset, int endOffset) const override
    {
        QString text;
        if (store().LineCount() == 0)
            return text;
        for (qsizetype line = store().LineAtDisplayOffset(std::max(startOffset, 0));
             line < store().LineCount(); ++line) {
            const qsizetype lineStart = store().DisplayOffset(line);
            // endOffset is exclusive, so a line starting right at it adds nothing and is not
            // decoded.
            if (lineStart >= endOffset)
                break;
            const QString shown = store().LineText(line) + QLatin1Char('\n');
            const qsizetype from = std::max<qsizetype>(startOffset - lineStart, 0);
            text +=
                shown.mid(from, std::min<qsizetype>(endOffset - lineStart, shown.size()) - from);
        }
        return text;
    }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                         int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        const int count = characterCount();
        if (count == 0 || offset < 0)
            return QString();
        // The offset just past the text, where a caret may stand, is read as the last character:
        // with 7 characters, 7 becomes 6.
        offset = std::min(offset, count - 1);
        switch (boundary) {
        case QAccessible::CharBoundary:
            *startOffset = offset;
            *endOffset = offset + 1;
            break;
        case QAccessible::WordBoundary: {
            const Memo::Place place = PlaceOf(offset);
            const QString shown = store().LineText(place.line);
            auto [begin, end] = WordAround(shown, place.column);
            // At the end of a line the word is its "\n".
            if (end < 0)
                end = shown.size() + 1;
            const int lineStart = ToInt(store().DisplayOffset(place.line));
            *startOffset = lineStart + int(begin);
            *endOffset = lineStart + int(end);
            break;
        }
        // The start stays 0, so the range is the whole text.
        case QAccessible::NoBoundary:
            *endOffset = count;
            break;
        // Sentences and paragraphs are read as whole lines. The end is the next line's start,
        // which takes in the "\n"; for the last line the store is asked about the index one past
        // it.
        case QAccessible::SentenceBoundary:
        case QAccessible::ParagraphBoundary:
        case QAccessible::LineBoundary: {
            const qsizetype line = store().LineAtDisplayOffset(offset);
            *startOffset = ToInt(store().DisplayOffset(line));
            *endOffset = ToInt(store().DisplayOffset(line + 1));
            break;
        }
        }
        return text(*startOffset, *endOffset);
    }

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                             int* endOffset) const override
    {
        // The unit around offset is found first, into locals; the character just before its start
        // then lies in the unit wanted. By line in "ab\ncde\n", offset 4 gives start 3, and offset
        // 2 then yields 0 to 3.
        int start = 0;
        int end = 0;
        textAtOffset(offset, boundary, &start, &end);
        *startOffset = *endOffset = 0;
        if (start <= 0)
            return QString();
        return textAtOffset(start - 1, boundary, startOffset, endOffset);
    }

    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                            int* endOffset) const override
    {
        // The end of the unit around offset is exclusive, so it is also the first offset of the
        // next one. When nothing follows, both results stay at the end of the text.
        int start = 0;
        int end = 0;
        textAtOffset(offset, boundary, &start, &end);
        *startOffset = *endOffset = characterCount();
        if (end >= characterCount())
            return QString();
        return textAtOffset(end, boundary, startOffset, endOffset);
    }

    int characterCount() const override { return ToInt(store().DisplaySize()); }

    QRect characterRect(int offset) const override
    {
        // The rectangle comes in the view's coordinates and is empty for a character that is not
        // on screen; only a real one is moved to screen coordinates.
        const QRect rect = memo()->CharacterRect(PlaceOf(offset));
        if (rect.isEmpty())
            return rect;
        return rect.translated(memo()->mapToGlobal(QPoint(0, 0)));
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        // A point below the last piece on screen gives the end of that piece.
        return Offset(memo()->PlaceAt(memo()->mapFromGlobal(point)));
    }

    void scrollToSubstring(int startIndex, int) override
    {
        // Only the start counts, and only its line: the column within a long line is not used.
        memo()->ScrollToLine(store().LineAtDisplayOffset(startIndex));
    }

    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        // One look for all the text.
        *startOffset = 0;
        *endOffset = std::max(characterCount(), offset);
        return QString();
    }

private:
    // The constructor accepts nothing but a Memo, so the widget can be cast back without a check.
    Memo* memo() const { return static_cast<Memo*>(widget()); }
    const ConversationStore& store() const { return memo()->Store(); }

    int Offset(Memo::Place place) const { return OffsetOf(store(), place); }
    Memo::Place PlaceOf(int offset) const
    {
        if (store().LineCount() == 0 || offset <= 0)
            return {};
        const qsizetype line = store().LineAtDisplayOffset(offset);
        const qsizetype column = offset - store().DisplayOffset(line);
        return {line, std::min(column, store().LineText(line).size())};
    }
};

QAccessibleInterface* MemoAccessibleFactory(const QString& className, QObject* object)
{
    // Qt asks with the names of the object's class and its base classes in turn; null leaves the
    // object to other factories. Qt takes ownership of the interface returned.
    if (className == QLatin1String("Memo") && object && object->isWidgetType())
        return new MemoAccessible(static_cast<Memo*>(object));
    return nullptr;
}

} // namespace

void InstallMemoAccessible()
{
    // The initialiser of a function's static runs once, so later calls do nothing.
    static const bool installed = [] {
        QAccessible::installFactory(MemoAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void AnnounceLinesAdded(Memo* memo, qsizetype firstLine)
{
    // Leaving early spares decoding the added lines when no tool is listening.
    if (firstLine >= memo->LineCount() || !QAccessible::isActive())
        return;
    QString added;
    for (qsizetype line = firstLine; line < memo->LineCount(); ++line)
        added += memo->LineText(line) + QLatin1Char('\n');
    // The lines must already be in the store, as both their text and their offset are read from
    // it. Each carries its "\n", so the length of the inserted text matches the offsets.
    QAccessibleTextInsertEvent event(memo, ToInt(memo->Store().DisplayOffset(firstLine)), added);
    QAccessible::updateAccessibility(&event);
}

void AnnounceCleared(Memo* memo)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleTextUpdateEvent event(memo, 0, QString(), QString());
    QAccessible::updateAccessibility(&event);
}

void AnnounceSelection(Memo* memo)
{
    if (!QAccessible::isActive())
        return;
    const auto [from, to] = std::minmax(memo->Anchor(), memo->Caret());
    // The caret is reported as it stands, not as the selection's end: after selecting backwards
    // from 6 to 3 it is at 3.
    QAccessibleTextCursorEvent moved(memo, OffsetOf(memo->Store(), memo->Caret()));
    QAccessible::updateAccessibility(&moved);
    QAccessibleTextSelectionEvent selected(memo, OffsetOf(memo->Store(), from),
                                           OffsetOf(memo->Store(), to));
    QAccessible::updateAccessibility(&selected);
}

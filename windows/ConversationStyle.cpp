// The look shared by conversation windows.
#include "windows/ConversationStyle.h"

#include "windows/Memo.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <limits>

namespace {

// The size is set in pixels, not points, so it does not vary with the screen's logical DPI.
QFont ConversationFont()
{
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(11);
    font.setBold(true);
    return font;
}

// Edits a copy of the widget's own palette, so roles other than these two stay as they were.
// Without a colour group, setColor covers active, inactive and disabled alike.
void SetColours(QWidget* widget, const QColor& text)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, Qt::black);
    palette.setColor(QPalette::Text, text);
    widget->setPalette(palette);
}

} // namespace

void StyleInputField(QLineEdit* field)
{
    // A typed line has no length limit (Qt's default would cut it at 32,767 characters).
    field->setMaxLength(std::numeric_limits<int>::max());
    field->setFont(ConversationFont());
    SetColours(field, Qt::yellow);
}

void StyleConversation(Memo* memo)
{
    memo->setFont(ConversationFont());
    SetColours(memo, Qt::white);
}

void StyleSaveButton(QToolButton* button, int width, int height)
{
    button->setAutoRaise(true);
    button->setFixedSize(width, height);
    button->setIcon(QApplication::style()->standardIcon(QStyle::SP_DialogSaveButton));
    button->setToolTip(QStringLiteral("Guardar Conversación"));
}

void StyleNickList(QListView* list)
{
    list->setFont(ConversationFont());
    SetColours(list, Qt::cyan);
    // The view may measure one row and reuse its size for all, which holds because the style sheet
    // below fixes every row at 13 pixels.
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setStyleSheet(QStringLiteral("QListView::item { height: 13px; }"));
    list->setAccessibleName(QStringLiteral("Nicks"));
}

// The panel is returned without a parent, so the caller must give it one or delete it. Adding the
// control makes it the panel's child, destroyed along with it.
QWidget* FillingPanel(QWidget* control)
{
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(control);
    return panel;
}

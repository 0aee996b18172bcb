// The application object and its default failure handler.
#include "platform/Application.h"

#include "platform/Dialogs.h"

#include <QContextMenuEvent>
#include <QHash>
#include <QIcon>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QProxyStyle>
#include <QTranslator>
#include <QWidget>

namespace {

// The application's style, with each standard icon made once and shared: the style would load
// and keep its images again for every window that asks (each conversation window's system
// menu and save button), some hundred KiB a window.
class SharedIconStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                       const QWidget* widget) const override
    {
        if (option)
            return QProxyStyle::standardIcon(icon, option, widget);
        const auto direction =
            widget ? widget->layoutDirection() : QGuiApplication::layoutDirection();
        const int key = icon * 2 + (direction == Qt::RightToLeft);
        auto found = icons_.constFind(key);
        if (found == icons_.constEnd())
            found = icons_.insert(key, QProxyStyle::standardIcon(icon, option, widget));
        return *found;
    }

private:
    mutable QHash<int, QIcon> icons_;
};

// Shift+F10, which opens the context menu as the Menu key does.
bool IsMenuKey(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == Qt::Key_F10 &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier;
}

// Asks widget for its context menu as the keyboard asks: at its text cursor or current item where
// it has one, else at its middle.
void OpenContextMenu(QWidget* widget, Qt::KeyboardModifiers modifiers)
{
    const QRect cursor = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QPoint at = cursor.isValid() && widget->rect().contains(cursor.bottomLeft())
                          ? cursor.bottomLeft()
                          : widget->rect().center();
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, widget->mapToGlobal(at), modifiers);
    QApplication::sendEvent(widget, &menu);
}

} // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(ApplicationTitle());
    setStyle(new SharedIconStyle);
    setDesktopFileName(QStringLiteral("parlotex"));
    setWindowIcon(QIcon(QStringLiteral(":/parlotex/parlotex.svg")));
    // The toolkit's own texts (box buttons, the save dialog, context menus) in Spanish, as the
    // rest of the client. Without the translations installed they stay in English.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    auto* translator = new QTranslator(this);
    if (translator->load(QLocale(QLocale::Spanish, QLocale::Spain), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        if (!IsMenuKey(event))
            return QApplication::notify(receiver, event);
        // Shift+F10 that no part takes for itself opens the context menu of the part that holds
        // the keyboard.
        QPointer<QWidget> widget = qobject_cast<QWidget*>(receiver);
        const bool taken = QApplication::notify(receiver, event);
        if (event->isAccepted() || !widget)
            return taken;
        OpenContextMenu(widget, static_cast<QKeyEvent*>(event)->modifiers());
        return true;
    } catch (const std::exception& failure) {
        ReportFailure(failure);
        return false;
    }
}

void ReportFailure(const std::exception& failure)
{
    ShowFailure(QString::fromUtf8(failure.what()));
}

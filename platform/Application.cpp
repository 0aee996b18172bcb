// The application object and its default failure handler.
#include "platform/Application.h"

#include "platform/Dialogs.h"

#include <QHash>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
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
        return QApplication::notify(receiver, event);
    } catch (const std::exception& failure) {
        ReportFailure(failure);
        return false;
    }
}

void ReportFailure(const std::exception& failure)
{
    ShowFailure(QString::fromUtf8(failure.what()));
}

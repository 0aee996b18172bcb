// The save dialog of a conversation.
#include "windows/SaveDialog.h"

#include "windows/ColumnFit.h"

#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QScreen>
#include <QScrollBar>
#include <QTreeView>

namespace {

// The file model writes its dates in the system's language, which may not be the client's: this
// writes the date column in the application's own language.
class DatesInOwnLanguage : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Replaces just the display text of the date column. Other roles and columns, and a source
    // that is not a QFileSystemModel, get the base class's answer.
    QVariant data(const QModelIndex& index, int role) const override
    {
        constexpr int kDateColumn = 3;
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || index.column() != kDateColumn || !files)
            return QIdentityProxyModel::data(index, role);
        // The index belongs to this proxy, so it is mapped back before the file model is asked
        // about it.
        return QLocale().toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
    }
};

} // namespace

QString SpanishFileTypes::type(const QFileInfo& info) const
{
    // Tested before isDir(), since a root is a directory too and would come out as "Carpeta".
    if (info.isRoot())
        return QStringLiteral("Unidad");
    if (info.isFile())
        return QFileIconProvider::type(info);
    if (info.isDir())
        return QStringLiteral("Carpeta");
    // isFile() and isDir() follow links, so a link to a folder is already "Carpeta"; what gets
    // here is a link whose target is neither, such as a broken one.
    if (info.isSymLink())
        return QStringLiteral("Enlace");
    return QStringLiteral("Desconocido");
}

SaveDialog::SaveDialog(QWidget* parent) : QFileDialog(parent)
{
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    // The icon provider, the proxy model and the tree that showEvent() looks for work only in Qt's
    // own dialog, not a native one. An existing name is accepted without a question here.
    setOptions(QFileDialog::DontConfirmOverwrite | QFileDialog::DontUseNativeDialog);
    setIconProvider(&types_);
    setProxyModel(new DatesInOwnLanguage(this));
}

void SaveDialog::showEvent(QShowEvent* event)
{
    QFileDialog::showEvent(event);
    auto* tree = findChild<QTreeView*>();
    if (!tree)
        return;
    QHeaderView* header = tree->header();
    std::vector<int> widths;
    std::vector<int> needed;
    std::vector<int> sections;
    // Goes in visual order and skips hidden columns, so sections keeps the logical index that
    // belongs to each entry of widths and needed.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int section = header->logicalIndex(visual);
        if (header->isSectionHidden(section))
            continue;
        sections.push_back(section);
        widths.push_back(header->sectionSize(section));
        needed.push_back(header->sectionSizeHint(section));
    }
    // Room for the scroll bar that a longer folder brings, so that no heading goes under it.
    int room = header->viewport()->width();
    if (!tree->verticalScrollBar()->isVisible())
        room -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree);
    const ColumnFit fit = FitColumns(widths, needed, room);
    for (size_t i = 0; i < sections.size(); ++i)
        header->resizeSection(sections[i], fit.widths[i]);
    if (fit.widen > 0) {
        // Growth stops at the screen's available width: 600 wide with 80 to add becomes 640 on a
        // 640 screen. With no screen known, the full amount is added.
        const int screenWidth =
            screen() ? screen()->availableGeometry().width() : width() + fit.widen;
        resize(std::min(width() + fit.widen, screenWidth), height());
    }
}

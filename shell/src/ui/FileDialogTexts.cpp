/*
 * Puts Spanish kind names and dates in the program's locale into Qt's file dialog, then widens it
 * until those texts fit. install() hangs a filter on the application; when a file dialog is shown,
 * the filter slips the proxy between it and its QFileSystemModel, and a zero timer then runs the
 * width pass. From there data() rewrites only the display text of the kind and date columns and
 * leaves everything else to the base class.
 */
#include "FileDialogTexts.h"

#include "app/QtTranslations.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLayout>
#include <QListView>
#include <QScreen>
#include <QSplitter>
#include <QStyleOptionHeader>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace velmor {

namespace {
// The columns of Qt's file list.
constexpr int kKindColumn = 2;
constexpr int kDateColumn = 3;

// The places beside the list ("Equipo", the home folder) and the list's column captions
// ("Ultima modificacion") read whole: Qt's own widths suit its English texts.
void showTextsWhole(QFileDialog &dialog)
{
    auto *places = dialog.findChild<QListView *>(QStringLiteral("sidebar"));
    auto *splitter = dialog.findChild<QSplitter *>(QStringLiteral("splitter"));
    if (places && splitter && splitter->count() == 2 && splitter->widget(0) == places) {
        const int needs = places->sizeHintForColumn(0) + 2 * places->frameWidth() + 4;
        QList<int> sizes = splitter->sizes();
        if (sizes.size() == 2 && sizes.at(0) < needs) {
            const int total = sizes.at(0) + sizes.at(1);
            // The list gives up what the places gain, so the total stays: 90 and 510 with a need
            // of 130 become 130 and 470.
            splitter->setSizes({needs, std::max(0, total - needs)});
        }
    }
    for (auto *list : dialog.findChildren<QTreeView *>()) {
        QHeaderView *header = list->header();
        const QAbstractItemModel *model = header->model();
        if (!model)
            continue;
        QStyleOptionHeader opt;
        opt.initFrom(header);
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, &opt, header);
        const int mark = header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, &opt, header);
        for (int c = 0; c < header->count(); ++c) {
            const QString caption = model->headerData(c, Qt::Horizontal).toString();
            // A caption 100 wide with margin 4 needs 108; under a sort mark of 12 it needs 124.
            int needs = header->fontMetrics().horizontalAdvance(caption) + 2 * margin;
            if (header->isSortIndicatorShown() && header->sortIndicatorSection() == c)
                needs += mark + margin;
            if (!header->isSectionHidden(c) && header->sectionSize(c) < needs)
                header->resizeSection(c, needs);
        }
        // The wider columns fit the dialog widened by what they took, as far as the screen has room.
        const int over = header->length() - header->viewport()->width();
        if (over > 0 && list->isVisible()) {
            const QScreen *screen = dialog.screen();
            // With no screen to ask, the limit equals the wanted width and so does not bind.
            const int most = screen ? screen->availableGeometry().width() : dialog.width() + over;
            dialog.resize(std::min(dialog.width() + over, most), dialog.height());
            if (QLayout *rows = dialog.layout()) { // the list takes the new width at once
                rows->invalidate();
                rows->activate();
            }
        }
    }
}

class FileDialogWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto *dialog = qobject_cast<QFileDialog *>(watched);
        // A proxy already in place means the dialog was handled at an earlier show; without a
        // QFileSystemModel child there is nothing to translate.
        if (!dialog || dialog->proxyModel() || !dialog->findChild<QFileSystemModel *>())
            return false;
        // The dialog is the proxy's parent, so both go together.
        dialog->setProxyModel(new FileDialogTexts(dialog));
        // Once the dialog has laid itself out and restored its own widths.
        QTimer::singleShot(0, dialog, [dialog] { showTextsWhole(*dialog); });
        return false;
    }
};
} // namespace

QVariant FileDialogTexts::data(const QModelIndex &index, int role) const
{
    const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
    if (!files || role != Qt::DisplayRole || !index.isValid()
        || (index.column() != kKindColumn && index.column() != kDateColumn))
        return QIdentityProxyModel::data(index, role);
    // The index belongs to the proxy, while fileInfo() takes only the source model's own.
    const QFileInfo info = files->fileInfo(mapToSource(index));
    if (index.column() == kDateColumn)
        return programLocale().toString(info.lastModified(), QLocale::ShortFormat);
    // Asked before isDir(), since a root is a directory too and would read "Carpeta".
    if (info.isRoot())
        return QStringLiteral("Unidad");
    if (info.isDir())
        return QStringLiteral("Carpeta");
    const QString suffix = info.suffix();
    // Only what follows the last dot counts: "a.tar.gz" gives "Archivo GZ".
    return suffix.isEmpty() ? QStringLiteral("Archivo") : QStringLiteral("Archivo ") + suffix.toUpper();
}

void FileDialogTexts::install()
{
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    // Owned by the application, whose filter sees the events of every object in it.
    qApp->installEventFilter(new FileDialogWatch(qApp));
}

} // namespace velmor

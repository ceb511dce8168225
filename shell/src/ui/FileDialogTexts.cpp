#include "FileDialogTexts.h"

#include "app/QtTranslations.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>

namespace velmor {

namespace {
// The columns of Qt's file list.
constexpr int kKindColumn = 2;
constexpr int kDateColumn = 3;

class FileDialogWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto *dialog = qobject_cast<QFileDialog *>(watched);
        if (!dialog || dialog->proxyModel() || !dialog->findChild<QFileSystemModel *>())
            return false;
        dialog->setProxyModel(new FileDialogTexts(dialog));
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
    const QFileInfo info = files->fileInfo(mapToSource(index));
    if (index.column() == kDateColumn)
        return programLocale().toString(info.lastModified(), QLocale::ShortFormat);
    if (info.isRoot())
        return QStringLiteral("Unidad");
    if (info.isDir())
        return QStringLiteral("Carpeta");
    const QString suffix = info.suffix();
    return suffix.isEmpty() ? QStringLiteral("Archivo") : QStringLiteral("Archivo ") + suffix.toUpper();
}

void FileDialogTexts::install()
{
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    qApp->installEventFilter(new FileDialogWatch(qApp));
}

} // namespace velmor

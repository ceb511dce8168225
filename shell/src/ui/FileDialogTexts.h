#pragma once
// Qt's own file dialog in the program's Spanish: the kind of each entry ("Carpeta",
// "Archivo TXT") and its date in the program's date format. Qt's Spanish catalogue lacks
// the first, and the dialog writes the second in the machine's locale, which on an office
// computer is often English. Every file dialog the program opens gets it when it is shown.

#include <QIdentityProxyModel>
#include <QObject>

namespace velmor {

class FileDialogTexts : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Installed once on the application.
    static void install();
};

} // namespace velmor

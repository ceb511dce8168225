#pragma once
// The pictures of the fingerprint forms by their names ("huellacheck", "Sindedo",
// "fondoenrolarreloj0", ...), drawn here so the forms need no picture files.

#include <QPixmap>
#include <QString>

namespace velmor {

QPixmap fingerprintPicture(const QString &name, const QSize &size = QSize(96, 96));

} // namespace velmor

#pragma once
// "Listado de Personal": a form kept without controls or actions.

#include <QDialog>

namespace velmor::reports {

class TListPersonal : public QDialog {
    Q_OBJECT
public:
    explicit TListPersonal(QWidget *owner = nullptr) : QDialog(owner)
    {
        setObjectName(QStringLiteral("TListPersonal"));
        setWindowTitle(QStringLiteral("Listado de Personal"));
    }
};

} // namespace velmor::reports

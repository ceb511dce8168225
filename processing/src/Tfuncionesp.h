#pragma once
// The special fix-ups form: "Grupo", "Opcion", "Empresa" and "fmarcas", each acting on a
// double click after a confirmation. The corrections change the whole database, so they
// are offered only to operators with the delete level.

#include "DataFixups.h"
#include "DoubleClickButton.h"
#include "db/TModulo.h"

#include <QDialog>

class QLineEdit;

namespace velmor {

class Tfuncionesp : public QDialog {
    Q_OBJECT
public:
    explicit Tfuncionesp(QWidget *parent = nullptr);

    TModulo oModulo;
    DoubleClickButton *oGrupo = nullptr;
    DoubleClickButton *oOpcion = nullptr;
    DoubleClickButton *oEmpresa = nullptr;
    DoubleClickButton *oFmarcas = nullptr;
    QLineEdit *oCodGrupo = nullptr;
    QLineEdit *oTextoOpcion = nullptr;
    QLineEdit *oCodEmpresa = nullptr;

public slots:
    void fajustargrupo();
    void fajustaropcion();
    void fajustarempresa();
    void fajustarfmarcas();

private:
    bool allowed() const;
    bool confirmed(const QString &text) const;
    void finish(const FixupOutcome &outcome);
};

} // namespace velmor

#pragma once
// The weekly teaching schedule of one teacher for one teaching period: a slot of the grid
// is edited in the "Edicion Horario" panel (times and the subject, school, cycle and section
// codes), checked against the other lessons of the day and stored as the weekday's row of
// hspperson; a day's slots are put in start order after a save; a slot can be deleted.

#include "TimetableForm.h"

#include <functional>

class QLineEdit;
class QPushButton;
class QTimeEdit;

namespace velmor::school {

class frmManLectivo : public TimetableForm {
    Q_OBJECT
public:
    explicit frmManLectivo(QWidget *owner = nullptr);

    bool lnuevo = false;
    bool lvacia = false;
    QString cauxcelda;
    int iaux = -1;
    int Jaux = -1;
    bool lclick = false;
    bool lbool = false;

    // Edit of the current slot cell (the grid's double click and " Editar ").
    void mEditar();
    void mdblClickArray(int row, int column);
    void mthoras();
    void mocMECS();
    bool moeEscuela();
    bool moeCiclo();
    bool moeMateria();
    bool moeSeccion();
    void mGuardar();
    void mVerDetalleLectivo(int row, int column);
    void mEliminar();
    void mSalir();
    void mAyuda();
    bool mActualizarHorarios(int row);

    QTimeEdit *inicio() const { return m_inicioEdit; }
    QTimeEdit *final_() const { return m_finalEdit; }
    QLineEdit *escuelaCode() const { return m_codes[0]; }
    QLineEdit *cicloCode() const { return m_codes[1]; }
    QLineEdit *materiaCode() const { return m_codes[2]; }
    QLineEdit *seccionCode() const { return m_codes[3]; }
    QLabel *codeDescription(int i) const { return m_codeDescriptions[i]; }
    QLabel *totalLabel() const { return m_total; }
    QPushButton *guardar() const { return m_guardar; }
    bool editing() const { return lclick; }
    // Runs the catalogue pick list (modal by default; tests answer it).
    void setPickListRunner(std::function<int(QDialog &)> runner) { m_pickRunner = std::move(runner); }
    void mOCLectivoDetalle(int row, int column) override;

private:
    enum Code { Escuela, Ciclo, Materia, Seccion };
    bool leaveCode(Code which);
    bool pickCode(Code which);
    Slot editedSlot() const;
    void writeEditedCell();
    void restorePendingEdit();
    void setEditEnabled(bool on);
    void showPanelsForEdit(bool edit);
    void showPanels(bool review) override;
    bool resolveCodes(Slot &slot);

    QGroupBox *m_editPanel = nullptr;
    QLabel *m_editCodigo = nullptr;
    QLabel *m_editNombre = nullptr;
    QTimeEdit *m_inicioEdit = nullptr;
    QTimeEdit *m_finalEdit = nullptr;
    QLineEdit *m_codes[4] = {};
    QLabel *m_codeDescriptions[4] = {};
    QLabel *m_total = nullptr;
    QPushButton *m_guardar = nullptr;
    bool m_saved = false; // the pending edit was stored
    std::function<int(QDialog &)> m_pickRunner;
};

} // namespace velmor::school

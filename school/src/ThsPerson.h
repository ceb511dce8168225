#pragma once
// The weekly review of a teacher: his teaching week of the chosen period, and with
// "Revision Marcas" his processed days of a date range reviewed against the lessons;
// " Exportar " gives the attendance report, the registered punches report or the summary of
// all listed teachers sent to the spreadsheet program.

#include "TeacherReports.h"
#include "TimetableForm.h"

#include <functional>

class QComboBox;

namespace velmor::school {

class ThsPerson : public TimetableForm {
    Q_OBJECT
public:
    explicit ThsPerson(QWidget *owner = nullptr);

    enum Output { Asistencia = 0, Marcaciones = 1, Resumen = 2 };

    void mVerDetalleLectivo(int row, int column);
    void mExportar();
    void mSalir();
    void mAyuda();
    // For lesson n (1..3) of the teacher's row of a weekday: the subject (40 characters), the
    // school and the cycle number; lesson 2 and 3 fall back to the lesson before.
    std::array<QString, 3> mOCLectivoDetail(const QString &dia, int lesson);

    QComboBox *salida() const { return m_salida; }
    // Opens the summary workbook (the spreadsheet program by default; tests record it);
    // false when nothing could open it.
    void setWorkbookOpener(std::function<bool(const QString &)> opener) { m_openWorkbook = std::move(opener); }

private:
    void exportAttendance();
    void exportPunches();
    void exportSummary();

    QComboBox *m_salida = nullptr;
    QList<StoredDay> m_detailDays;
    std::function<bool(const QString &)> m_openWorkbook;
};

} // namespace velmor::school

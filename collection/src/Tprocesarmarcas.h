#pragma once
// "Procesar Marcas": consolidation of the open raw punches of a date range into asiste.
// TprocesarReloj is the variant whose minute list starts at 0 minutes.

#include "CollectionForm.h"
#include "Consolidation.h"

class QComboBox;
class QDateEdit;

namespace velmor {

class Tprocesarmarcas : public CollectionForm {
    Q_OBJECT
public:
    explicit Tprocesarmarcas(QWidget *owner = nullptr, bool zeroMinuteList = false);

    QDateEdit *startDate() const { return m_start; }
    QDateEdit *endDate() const { return m_end; }
    QComboBox *minutes() const { return m_minutes; }
    // " Procesar "; the outcome of the last run.
    void procesar();
    const ConsolidationOutcome &lastOutcome() const { return m_outcome; }

private:
    bool confirmZeroWindow();
    bool m_zeroList;
    QDateEdit *m_start = nullptr;
    QDateEdit *m_end = nullptr;
    QComboBox *m_minutes = nullptr;
    ConsolidationOutcome m_outcome;
};

class TprocesarReloj : public Tprocesarmarcas {
    Q_OBJECT
public:
    explicit TprocesarReloj(QWidget *owner = nullptr) : Tprocesarmarcas(owner, true) {}
};

} // namespace velmor

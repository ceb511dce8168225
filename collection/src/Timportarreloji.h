#pragma once
// "Importar desde Reloj Marcador": download of one terminal's punch log through the
// controller, with the clearing of the log through the hosted terminal objects.

#include "CollectionForm.h"
#include "PunchDownload.h"
#include "TCZKEM.h"
#include "TONDRASIL.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace velmor {

class Timportarreloji : public CollectionForm {
    Q_OBJECT
public:
    explicit Timportarreloji(QWidget *owner = nullptr);
    QComboBox *terminals() const { return m_terminals; }
    QCheckBox *clearLog() const { return m_clear; }
    QLabel *deviceState() const { return m_device; }
    // The hidden controls of the earlier form.
    QCheckBox *allTerminals() const { return m_all; }
    QComboBox *minutes() const { return m_minutes; }
    void setControllerOptions(const ControllerRunOptions &options) { m_options = options; }
    // "Descargar desde reloj".
    void descargar();
    const DownloadOutcome &lastOutcome() const { return m_outcome; }

private:
    QComboBox *m_terminals = nullptr;
    QCheckBox *m_clear = nullptr;
    QLabel *m_device = nullptr;
    QCheckBox *m_all = nullptr;
    QComboBox *m_minutes = nullptr;
    TCZKEM m_zkem;
    ZkLogClearer m_zkClearer{m_zkem};
    TONDRASIL m_qw;
    QnLogClearer m_qnClearer{m_qw};
    ControllerRunOptions m_options;
    DownloadOutcome m_outcome;
};

} // namespace velmor

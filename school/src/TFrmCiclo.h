#pragma once
// The cycle catalogue: a cycle's code and description are composed from a school and a
// cycle number "01" to "12".

#include "TFrmCatalogo.h"

class QComboBox;

namespace velmor::school {

class TFrmCiclo : public TFrmCatalogo {
    Q_OBJECT
public:
    explicit TFrmCiclo(QWidget *owner = nullptr);

    void mCargaEscuela();
    void mCargaCiclo();
    void mRefreshcod();  // a school chosen
    void mRefreshcod1(); // a number chosen
    void mFiltrado(bool on);
    // False when the code is already listed.
    bool mValidaCodigo1(const QString &code);

    QComboBox *escuelas() const { return m_escuelas; }
    QComboBox *numeros() const { return m_numeros; }
    QLineEdit *escuela() const { return m_escuela; }
    QLineEdit *grado() const { return m_grado; }
    QLineEdit *codigoCiclo() const { return m_code; }

protected:
    void buildEntry(QFormLayout *form) override;
    bool loadExtras() override;
    void showRow(const CodeRow *row) override;
    void beginAdd() override;
    void beginEdit(const CodeRow &row) override;
    void save() override;
    void setEntryEnabled(bool on) override;
    QString chosenCode() const override;

private:
    QString schoolDescription(const QString &code) const;
    void resetChoices();

    QList<CodeRow> m_schools;
    QComboBox *m_escuelas = nullptr;
    QComboBox *m_numeros = nullptr;
    QLineEdit *m_escuela = nullptr;
    QLineEdit *m_grado = nullptr;
    QLineEdit *m_code = nullptr;
};

} // namespace velmor::school

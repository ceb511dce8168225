#pragma once
// A test database with the tables of the personnel records, the signed-in operator's
// working data (grants, rights, level) and the staff report templates of the catalogue.

#include "DatabaseSuite.h"
#include "FormScreenshot.h"
#include "RecordingPresenter.h"

#include "app/ProgramVariables.h"

#include <QString>

namespace velmor::test {

class PersonnelFixture : public DatabaseSuite<PersonnelFixture> {
public:
    static constexpr const char *kPrefix = "personnel";

protected:
    void SetUp() override;
    void TearDown() override;

    int count(const QString &sql) const { return db->scalar(sql).toInt(); }
    // An employee row with the given organisation and state.
    void addEmployee(const QString &code, const QString &name, const QString &empresa = "EMP01",
                     const QString &grupo = "GRU01", const QString &opcion = "OPC01", const QString &activo = "S");
    // Loads the staff report templates into ADATAREP.
    void loadStaffTemplates();
    // Saves a screenshot of the form at its opening size to build-test/screenshots/<name>.png
    // and returns the texts it cuts.
    static CutTexts screenshot(QWidget &form, const QString &name);

    ProgramVariables saved;
};

} // namespace velmor::test

#pragma once
// A test database with the school tables (catalogues, timetables, periods, staff, grants,
// processed days, raw punches, terminals) created from the schema registry, the report
// templates of the catalogue as the sign-in loads them, and the screenshots folder.

#include "DatabaseSuite.h"
#include "RecordingPresenter.h"

#include "app/ProgramVariables.h"

#include <QString>
#include <QWidget>

namespace velmor::school::test {

class SchoolFixture : public velmor::test::DatabaseSuite<SchoolFixture> {
public:
    static constexpr const char *kPrefix = "school";
    static void prepareDatabase(velmor::test::TestDatabase &db);

protected:
    void SetUp() override;
    void TearDown() override;

    int count(const QString &sql) const { return db->scalar(sql).toInt(); }
    QString value(const QString &sql) const { return db->scalar(sql).toString().trimmed(); }
    // Writes the widget to build-test/screenshots/<name>.png.
    static void screenshot(QWidget &widget, const QString &name);
    // The catalogues ESC01/ESC02, their cycles, subjects and sections, a period and two teachers.
    void seedSchool() const;

    ProgramVariables saved;
    velmor::reports::test::RecordingPresenter presenter;
};

} // namespace velmor::school::test

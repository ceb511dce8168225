#pragma once
// A test database with the tables the catalogue forms read and write, created from the
// schema registry; the report templates of the catalogue listings in ADATAREP; and the
// screenshot every form test leaves.

#include "DatabaseSuite.h"
#include "FormScreenshot.h"

#include "app/ProgramVariables.h"

#include <QAction>
#include <QList>
#include <QString>

class QWidget;

namespace velmor::test {

class CatalogueFixture : public DatabaseSuite<CatalogueFixture> {
public:
    static constexpr const char *kPrefix = "catal";

protected:
    void SetUp() override;
    void TearDown() override;

    int count(const QString &sql) const { return db->scalar(sql).toInt(); }
    // Makes the server refuse every insert, update or delete of `table`.
    void refuse(const char *table) const;
    // The listings' templates as the report catalogue carries them.
    void loadListingTemplates() const;

    static QAction *toolAction(const QWidget &form, const QString &text);
    static QStringList toolTexts(const QWidget &form);
    static QStringList menuTexts(const QWidget &form);
    // Writes the picture of the form at its opening size to screenshots/<name>.png and returns
    // the texts it cuts.
    static CutTexts screenshot(QWidget &form, const QString &name);

    ProgramVariables saved;
};

} // namespace velmor::test

/*
 * Gives each catalogue test freshly created, empty tables and a known set of program variables,
 * and offers helpers that read the texts of a form's toolbars and menus. SetUp starts the database
 * first, rebuilds the tables and then sets the variables, keeping the former ones in `saved` for
 * TearDown to put back.
 */
#include "CatalogueFixture.h"

#include "ReportCatalogue.h"
#include "SchemaRegistry.h"
#include "SchemaSql.h"

#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QWidget>

namespace velmor::test {

namespace {
// A name listed here must exist in the schema registry, or SetUp fails on it.
const char *const kTables[] = {"gpempres", "gpgrupo", "gpopcion", "personal", "gconceptos", "asiste",
                               "incidencia", "horario", "tareos", "ztitulo"};
} // namespace

void CatalogueFixture::SetUp()
{
    DatabaseSuite::SetUp();
    // A skip in the base SetUp does not end this function, so it has to be tested before the
    // database is used.
    if (IsSkipped())
        return;
    for (const char *name : kTables) {
        const schema::TableSpec *spec = schema::findTable(QString::fromLatin1(name));
        ASSERT_NE(spec, nullptr) << name;
        db->exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(name)));
        db->exec(schema::createTableStatement(*spec, schema::Shape::Current));
    }
    saved = globals();
    globals().NNIVELACCESO = 5;
    globals().CVERSION = QStringLiteral("Velmor 5.0");
    globals().COPERADOR = QStringLiteral("ADMIN   ");
    globals().CDESTITULO1 = QStringLiteral("EMPRESA DE PRUEBA");
}

void CatalogueFixture::TearDown()
{
    globals() = saved;
}

// The triggers fire per row, so an update or delete that matches no row still succeeds. They
// vanish with the table when the next SetUp drops it.
void CatalogueFixture::refuse(const char *table) const
{
    for (const char *event : {"INSERT", "UPDATE", "DELETE"})
        db->exec(QStringLiteral("CREATE TRIGGER %1_refuses_%2 BEFORE %2 ON %1 FOR EACH ROW"
                                " SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'")
                     .arg(QLatin1String(table), QLatin1String(event)));
}

void CatalogueFixture::loadListingTemplates() const
{
    const auto rows = reports::readTemplateSources(QStringLiteral(CATALOGUE_TEMPLATES));
    ASSERT_TRUE(rows.has_value());
    // Replaces the list instead of adding to it, so repeated calls leave no duplicates.
    globals().ADATAREP.clear();
    for (const reports::ReportRow &r : *rows)
        globals().ADATAREP.append({r.code, r.title, r.templateText, r.active, r.level, r.variants, r.form});
}

// The text must match exactly, blanks included, as in " Salir "; nullptr when no toolbar has it.
QAction *CatalogueFixture::toolAction(const QWidget &form, const QString &text)
{
    for (QToolBar *bar : form.findChildren<QToolBar *>())
        for (QAction *a : bar->actions())
            if (a->text() == text)
                return a;
    return nullptr;
}

QStringList CatalogueFixture::toolTexts(const QWidget &form)
{
    QStringList out;
    for (QToolBar *bar : form.findChildren<QToolBar *>())
        for (QAction *a : bar->actions())
            out << a->text();
    return out;
}

// Entries of a submenu follow their menu with two blanks in front; deeper levels are not read.
QStringList CatalogueFixture::menuTexts(const QWidget &form)
{
    QStringList out;
    const QMenuBar *bar = form.findChild<QMenuBar *>();
    if (!bar)
        return out;
    for (QAction *a : bar->actions()) {
        out << a->text();
        if (a->menu())
            for (QAction *sub : a->menu()->actions())
                out << QStringLiteral("  ") + sub->text();
    }
    return out;
}

CutTexts CatalogueFixture::screenshot(QWidget &form, const QString &name)
{
    return saveScreenshot(form, name);
}

} // namespace velmor::test

#include "SchemaUpgrade.h"

#include "operators/OperatorCodes.h"

#include "SchemaSql.h"
#include "log/ErrorLog.h"
#include "log/StepFailure.h"
#include "security/Scramble.h"
#include "security/SecuritySettings.h"
#include "ui/MessageService.h"

namespace velmor::schema {

namespace {

const QString kAviso = QStringLiteral("Aviso");
const QString kConfirm = QStringLiteral("Confirme para aceptar ");

// The stored code of older operator tables is the first 32 characters of the full form.
constexpr int kOlderCodeWidth = 32;

bool containsName(const QStringList &names, const QString &name)
{
    for (const QString &n : names)
        if (n.trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString joined(const QStringList &names)
{
    return names.join(QStringLiteral(", "));
}

// One stop box for a stage that failed, whether or not a statement was the cause.
void reportStage(ErrorBoxBatch &batch, bool failed, const QString &message)
{
    if (!batch.reportOnce(message) && failed)
        msgStop(message);
}

// The one box of a process the lost server, or one that takes no writes, stopped: no table
// is to blame, and a second run takes up what is left.
void reportStop(const UpgradeReport &report)
{
    QString text = report.notAnswering
                       ? QStringLiteral("El servidor no respondio a tiempo (disco lleno, o una tabla bloqueada por "
                                        "otra estacion): ")
                   : report.connectionLost
                       ? QStringLiteral("Se perdio la conexion con el servidor: ")
                       : QStringLiteral("El servidor no acepta mas datos (tabla o disco lleno, o solo lectura): ");
    text += QStringLiteral("el Proceso de Revision de la Estructura de Datos no llego a su fin");
    if (report.tablesToCheck > 0)
        text += QStringLiteral(" (se revisaron %1 de %2 tablas)").arg(report.tablesChecked).arg(report.tablesToCheck);
    text += report.notAnswering     ? QStringLiteral(". Revise de nuevo cuando el servidor responda.")
            : report.connectionLost ? QStringLiteral(". Revise de nuevo cuando la conexion vuelva.")
                                    : QStringLiteral(". Revise de nuevo cuando el servidor los acepte.");
    msgStop(text, QStringLiteral("Importante"));
}

// The tables whose default rows the check writes, and the membership table with its source.
const QString kConcepts = QStringLiteral("gconceptos");
const QString kOperators = QStringLiteral("aoperador");
const QString kMemberships = QStringLiteral("nivelpersonal");
const QString kEmployees = QStringLiteral("personal");

} // namespace

int UpgradeReport::alterations() const
{
    int n = 0;
    for (const TableCheck &c : checks)
        n += int(c.statements.size());
    return n;
}

OperatorRow administratorRow()
{
    const SecuritySettings &s = currentSecurity();
    // The password is stored as the sign-in expects it; the sign-in replaces a scrambled
    // password by its hash the first time it is used.
    // The password is stored as its salted hash, never in scrambled form.
    return {ENCRY(s.masterCode.trimmed()), hashPassword(s.masterPassword), ENCRY(QStringLiteral("ADMINISTRADOR"))};
}

SchemaUpgrade::SchemaUpgrade(TModulo &db, UpgradeProgress progress) : m_store(db), m_progress(progress) {}

UpgradeReport SchemaUpgrade::procesar()
{
    UpgradeReport report;
    const QStringList tables = m_store.tableNames();
    if (m_store.lastFailed()) {
        report.aborted = true; // the database object has reported the failure
        return report;
    }
    // Each stage stops where the server is lost, without a box of its own; the process then
    // ends with the one box that says so.
    const auto stopped = [&] {
        const bool stop = report.connectionLost || report.writesRefused;
        if (stop)
            reportStop(report);
        return stop;
    };
    if (tables.isEmpty()) {
        createDatabase(report);
        if (stopped())
            return report;
        msgInfo(QStringLiteral("Proceso de Creación Finalizado"), kAviso);
        offerMigration();
        return report;
    }
    createMissingTables(tables, report);
    if (stopped())
        return report;
    QStringList present;
    {
        ErrorBoxBatch quiet;
        present = m_store.tableNames();
        if (stops(report)) {
        } else if (m_store.lastFailed()) {
            quiet.showLast();
            report.aborted = true;
            return report;
        }
    }
    if (stopped())
        return report;
    checkTables(present, report);
    if (stopped())
        return report;
    insertDefaultRows(report);
    if (stopped())
        return report;
    msgInfo(QStringLiteral("Proceso de Revision Finalizado"), kAviso);
    rebuildMemberships(report);
    stopped();
    return report;
}

bool SchemaUpgrade::stops(UpgradeReport &report)
{
    if (m_store.connectionLost())
        report.connectionLost = true;
    else if (m_store.refusesEveryWrite())
        report.writesRefused = true;
    return report.connectionLost || report.writesRefused;
}

bool SchemaUpgrade::replicates(const QString &table, UpgradeReport &report)
{
    if (!containsName(m_notReplicated, table))
        return true;
    if (!report.defaultRowsLeft.contains(table))
        report.defaultRowsLeft.append(table);
    return false;
}

bool SchemaUpgrade::createTable(const TableSpec &table, UpgradeReport &report)
{
    if (m_store.execute(createTableStatement(table, Shape::Current))) {
        report.createdTables.append(table.tableName());
        return true;
    }
    if (!stops(report))
        report.failedTables.append(table.tableName());
    return false;
}

void SchemaUpgrade::createDatabase(UpgradeReport &report)
{
    report.emptyDatabase = true;
    const auto &tables = schemaTables();
    m_progress.tables.begin(QStringLiteral("Generacion de Tablas"), int(tables.size()) + 1);
    {
        ErrorBoxBatch batch;
        int position = 0;
        for (const TableSpec &t : tables) {
            createTable(t, report);
            if (report.connectionLost || report.writesRefused) {
                m_progress.tables.end();
                return;
            }
            m_progress.tables.advance(++position);
        }
        reportStage(batch, !report.failedTables.isEmpty(),
                    QStringLiteral("Error al Crear las Tablas: ") + joined(report.failedTables));
    }
    insertDefaultRows(report);
    if (report.connectionLost || report.writesRefused) {
        m_progress.tables.end();
        return;
    }
    m_progress.tables.advance(int(tables.size()) + 1);
    m_progress.tables.end();
}

void SchemaUpgrade::createMissingTables(const QStringList &existing, UpgradeReport &report)
{
    const auto &tables = schemaTables();
    m_progress.tables.begin(QStringLiteral("Generacion de Tablas"), int(tables.size()));
    ErrorBoxBatch batch;
    int position = 0;
    QStringList failed;
    for (const TableSpec &t : tables) {
        if (!containsName(existing, t.tableName()) && !createTable(t, report)) {
            if (report.connectionLost || report.writesRefused)
                break;
            failed.append(t.tableName());
        }
        m_progress.tables.advance(++position);
    }
    m_progress.tables.end();
    if (report.connectionLost || report.writesRefused) {
        batch.forget();
        return;
    }
    reportStage(batch, !failed.isEmpty(), QStringLiteral("Error al Crear las Tablas: ") + joined(failed));
}

void SchemaUpgrade::checkTables(const QStringList &tables, UpgradeReport &report)
{
    m_progress.columns.begin(QStringLiteral("Revisando Archivo "), int(tables.size()));
    ErrorBoxBatch batch;
    QStringList failed;
    QStringList reasons;
    QStringList kept;
    QStringList otherEngine;
    QStringList leftForItsServer;
    bool holdsNoRowsHere = false;
    m_notReplicated.clear();
    int position = 0;
    report.tablesToCheck = 0;
    report.tablesChecked = 0;
    for (const QString &name : tables)
        report.tablesToCheck += findTable(name.trimmed()) != nullptr;
    for (const QString &name : tables) {
        if (findTable(name.trimmed())) {
            m_progress.columns.setText(QStringLiteral("Revisando Archivo ") + name);
            TableCheck check = checkTable(name);
            if (check.connectionLost || check.writesRefused) {
                // The table is not to blame: what it still needs is done by the next run.
                report.connectionLost = check.connectionLost;
                report.notAnswering = check.notAnswering;
                report.writesRefused = check.writesRefused;
                m_progress.columns.end();
                batch.forget();
                return;
            }
            ++report.tablesChecked;
            if (check.failed)
                report.failedTables.append(check.table);
            // A table left for its server is named in a box of its own; so is the reason
            // InnoDB refused a table.
            if (check.failed && !check.leftForItsServer) {
                failed.append(check.table);
                if (!check.reason.trimmed().isEmpty() && check.engineReason.isEmpty())
                    reasons.append(check.table + QStringLiteral(": ") + check.reason.trimmed());
            }
            for (const QString &c : check.keptColumns)
                kept.append(check.table + QLatin1Char('.') + c);
            if (m_store.clusterNode() && !check.otherEngine.isEmpty())
                m_notReplicated.append(check.table);
            if (check.leftForItsServer) {
                leftForItsServer.append(check.table);
                holdsNoRowsHere = holdsNoRowsHere || check.holdsNoRowsHere;
            } else if (!check.otherEngine.isEmpty())
                otherEngine.append(QStringLiteral("%1 (%2): %3").arg(check.table, check.otherEngine,
                                                                     check.engineReason.trimmed()));
            report.checks.append(check);
        }
        m_progress.columns.advance(++position);
    }
    m_progress.columns.end();
    batch.forget(); // each failure is in the box below, with its reason
    if (!failed.isEmpty())
        msgStop(withReason(QStringLiteral("Error al Revisar las Tablas: ") + joined(failed),
                           reasons.join(QLatin1Char('\n'))),
                QStringLiteral("Importante"));
    if (!otherEngine.isEmpty())
        msgStop(QStringLiteral("Estas tablas siguen en un motor sin transacciones, no se pudieron pasar a InnoDB: ")
                    + otherEngine.join(QStringLiteral("; ")),
                QStringLiteral("Importante"));
    if (!leftForItsServer.isEmpty())
        msgStop(QStringLiteral("Estas tablas siguen en un motor sin transacciones: ") + joined(leftForItsServer)
                    + (holdsNoRowsHere ? QStringLiteral(". Este servidor es un nodo de un cluster y no tiene filas de "
                                                        "ellas, que pueden estar en otro nodo: no se cambiaron.")
                                       : QStringLiteral(". Este servidor es un nodo de un cluster con otros nodos y "
                                                        "sus filas pueden estar en otro nodo: no se cambiaron."))
                    + QStringLiteral(" Paselas a InnoDB en el servidor que tiene sus filas antes de que se una al "
                                     "cluster; hasta entonces no se escriben en ellas las filas iniciales."),
                QStringLiteral("Importante"));
    if (!kept.isEmpty())
        msgInfo(QStringLiteral("No se cambio el tipo de las columnas ") + joined(kept)
                    + QStringLiteral(" porque guardan datos que no caben en el nuevo tipo"),
                kAviso);
}

TableCheck SchemaUpgrade::checkTable(const QString &table)
{
    TableCheck check;
    check.table = table;
    const TableSpec *spec = findTable(table.trimmed());
    if (!spec)
        return check;
    // Every failure ends the table's check; a lost server is told apart from the table's own.
    std::optional<qint64> session;
    const auto failed = [&] {
        check.failed = true;
        check.connectionLost = m_store.connectionLost();
        check.writesRefused = m_store.refusesEveryWrite();
        check.reason = m_store.lastErrorText();
        // A server that is there but did not answer may still run the statement, holding
        // its table: that session is ended.
        if (check.connectionLost && m_store.timedOut() && session && m_store.answersAgain()) {
            check.notAnswering = true;
            m_store.endSession(*session);
        }
        return check;
    };
    const auto existing = m_store.readTable(table);
    if (!existing)
        return failed();
    const TablePlan plan = planTable(*spec, *existing);
    if (plan.upToDate())
        return check;
    session = m_store.sessionId();
    if (!session)
        return failed();

    // First the engine, whenever the server can: the corrections and moves that run in one
    // transaction can then be undone on the table, even where a later step of the check
    // fails (a key that the stored rows repeat). On a cluster node the nodes hold the same
    // rows only once the table is on InnoDB: until then an alteration could succeed on one
    // node and fail on another, so the table is left as it is.
    const bool cluster = m_store.clusterNode();
    if (plan.engineDiffers() && cluster) {
        const std::optional<int> size = m_store.clusterSize();
        if (m_store.connectionLost())
            return failed();
        std::optional<bool> rows;
        if (size == 1) {
            rows = m_store.holdsRows(table);
            if (!rows)
                return failed();
        }
        if (!mayConvertEngineHere(cluster, size, rows.value_or(false))) {
            check.otherEngine = plan.existingEngine;
            check.leftForItsServer = true;
            check.holdsNoRowsHere = size == 1;
            check.failed = true;
            return check;
        }
    }
    bool onInnoDB = !plan.engineDiffers() || convertEngine(plan, check);
    if (!onInnoDB && (cluster || m_store.connectionLost() || m_store.refusesEveryWrite()))
        return failed();

    QList<ColumnChange> changes;
    for (const ColumnChange &ch : plan.changes) {
        if (ch.narrows) {
            const auto longest = m_store.longestValue(table, ch.column->columnName(), ch.measure);
            if (!longest)
                return failed();
            if (*longest > ch.capacity) {
                check.keptColumns.append(ch.column->columnName());
                continue;
            }
        }
        changes.append(ch);
    }

    const QString columns = alterColumnsStatement(table, changes);
    if (!columns.isEmpty()) {
        if (!m_store.execute(columns))
            return failed();
        check.statements.append(columns);
    }
    // A key that cannot be built (rows that repeat it) fails as a whole: the table keeps
    // its old key.
    const QString key = alterKeyStatement(plan);
    if (!key.isEmpty()) {
        if (!m_store.execute(key))
            return failed();
        check.statements.append(key);
    }
    // A table InnoDB did not take as it was may take it with its new columns.
    if (!onInnoDB && !columns.isEmpty()) {
        check.otherEngine.clear();
        check.engineReason.clear();
        onInnoDB = convertEngine(plan, check);
    }
    if (!onInnoDB)
        return failed();
    return check;
}

bool SchemaUpgrade::convertEngine(const TablePlan &plan, TableCheck &check)
{
    const bool cluster = m_store.clusterNode();
    const QStringList statements = engineStatements(plan, cluster);
    for (qsizetype i = 0; i < statements.size(); ++i) {
        if (m_store.execute(statements.at(i))) {
            check.statements.append(statements.at(i));
            continue;
        }
        check.otherEngine = plan.existingEngine;
        check.engineReason = m_store.lastErrorText();
        // The copy that did not take the table's place goes (the table itself is untouched).
        if (cluster && i + 1 < statements.size())
            m_store.execute(QLatin1String("DROP TABLE IF EXISTS ") + quoteName(engineCopyTable(plan.table)));
        return false;
    }
    return true;
}

void SchemaUpgrade::insertDefaultRows(UpgradeReport &report)
{
    ErrorBoxBatch batch;
    bool failed = false;
    const auto lost = [&] { return stops(report); };
    // On a cluster node, rows written into a table left on an engine without transactions
    // would stay on this node only.
    const bool concepts = replicates(kConcepts, report);
    for (const ConceptRow &c : concepts ? defaultConcepts() : QList<ConceptRow>()) {
        const bool exists = m_store.conceptExists(QString::fromLatin1(c.code));
        if (m_store.lastFailed()) {
            if (lost())
                return;
            failed = true;
            continue;
        }
        if (exists)
            continue;
        if (m_store.insertConcept(c))
            ++report.conceptsInserted;
        else if (lost())
            return;
        else
            failed = true;
    }

    const OperatorRow admin = administratorRow();
    if (!replicates(kOperators, report)) {
    } else if (currentSecurity().masterCode.trimmed().isEmpty()) {
        failed = true;
    } else {
        const bool exists = m_store.operatorExists({admin.code, admin.code.left(kOlderCodeWidth)});
        if (m_store.lastFailed())
            failed = true;
        else if (!exists && m_store.insertAdministrator(admin))
            report.administratorInserted = true;
        else if (!exists)
            failed = true;
        if (failed && lost())
            return;
    }
    report.defaultRowsFailed = failed;
    reportStage(batch, failed, QStringLiteral("Error al Insertar los Datos Iniciales"));
}

void SchemaUpgrade::rebuildMemberships(UpgradeReport &report)
{
    // Memberships built on a cluster node from employees, or into a table, that this node
    // alone holds would not be those of the other nodes.
    if (!replicates(kMemberships, report) || !replicates(kEmployees, report))
        return;
    ErrorBoxBatch quiet;
    const auto rows = m_store.membershipCount();
    if (!rows) {
        report.membershipsFailed = true;
        if (!stops(report))
            quiet.showLast();
        return;
    }
    if (*rows > 0) {
        if (!msgYesNo(QStringLiteral("Desea Actualizar el Sistema nuevamente, Ya ha sido Actualizado anteriomente"), kAviso))
            return;
    } else {
        msgInfo(QStringLiteral("Se Actualizara el Sistema Espere un Momento Por Favor"), kAviso);
    }
    m_progress.data.begin(QStringLiteral("Actualizando Data"), 1);
    const auto added = m_store.addMainMemberships();
    m_progress.data.advance(1);
    m_progress.data.end();
    if (!added) {
        report.membershipsFailed = true;
        if (!stops(report))
            quiet.showLast();
        return;
    }
    report.membershipsRebuilt = true;
    msgInfo(QStringLiteral("Proceso de Actualizacion del Sistema Finalizada"), kAviso);
}

void SchemaUpgrade::offerMigration()
{
    if (!msgYesNo(QStringLiteral("Desea Actualizar la Data de Versiones 2.0018 o Mayor a la presente Versión"), kConfirm))
        return;
    msgInfo(QStringLiteral("Esta Opcion es valida solo para las opciones 2.0018 o Mayor "), kConfirm);
    if (m_migration)
        m_migration();
    else
        msgInfo(QStringLiteral("Esta opcion aun no esta Disponible"), kAviso);
}

} // namespace velmor::schema

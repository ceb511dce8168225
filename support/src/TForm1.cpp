/*
 * Builds the support window in code and fills it on request: the constructor lays out a read-only
 * operator grid above two read-only text boxes and two buttons, all without data. The first button
 * runs Cargardatos, which empties the views, reads both connection files from the current
 * directory, queries both operator tables and last writes the logo text. A source that yields
 * nothing leaves its view empty while the later steps still run. Qt parents own the widgets and
 * the model; the member pointers only refer to them.
 */
#include "TForm1.h"

#include "SupportData.h"
#include "db/TModulo.h"
#include "mainwindow/FormOpeners.h"
#include "ui/MessageService.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace velmor::support {

TForm1::TForm1(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("Form1"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);

    auto *operatorsBox = new QGroupBox(QStringLiteral("Operadores"), central);
    auto *operatorsLayout = new QVBoxLayout(operatorsBox);
    // The four columns follow the field order of OperatorLine; the widths below and the rows built
    // in Cargardatos rely on the same order and count.
    m_operators = new QStandardItemModel(0, 4, this);
    m_operators->setHorizontalHeaderLabels(
        {QStringLiteral("Tabla"), QStringLiteral("Operador "), QStringLiteral("Clave"), QStringLiteral("Nombre")});
    m_grid = new QTableView(operatorsBox);
    m_grid->setModel(m_operators);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    const int widths[] = {106, 109, 103, 215};
    for (int c = 0; c < 4; ++c)
        m_grid->setColumnWidth(c, widths[c]);
    operatorsLayout->addWidget(m_grid);
    layout->addWidget(operatorsBox, 1);

    auto *boxes = new QHBoxLayout;
    auto *olderBox = new QGroupBox(QStringLiteral("Conxion Verde"), central);
    auto *olderLayout = new QVBoxLayout(olderBox);
    m_older = new QPlainTextEdit(olderBox);
    m_older->setReadOnly(true);
    olderLayout->addWidget(m_older);
    auto *currentBox = new QGroupBox(QStringLiteral("Conexion Nueva"), central);
    auto *currentLayout = new QVBoxLayout(currentBox);
    m_current = new QPlainTextEdit(currentBox);
    m_current->setReadOnly(true);
    currentLayout->addWidget(m_current);
    boxes->addWidget(olderBox);
    boxes->addWidget(currentBox);
    layout->addLayout(boxes);

    auto *buttons = new QHBoxLayout;
    auto *load = new QPushButton(QStringLiteral("Button1"), central);
    auto *edit = new QPushButton(QStringLiteral("Conecion"), central);
    connect(load, &QPushButton::clicked, this, &TForm1::Cargardatos);
    connect(edit, &QPushButton::clicked, this, &TForm1::ediconexion);
    buttons->addWidget(load);
    buttons->addWidget(edit);
    buttons->addStretch();
    layout->addLayout(buttons);
    setCentralWidget(central);
    resize(600, 480);
}

void TForm1::Cargardatos()
{
    m_current->clear();
    m_older->clear();
    // Only the rows go: clear() on the model would also drop the header labels and the columns set
    // up in the constructor.
    m_operators->removeRows(0, m_operators->rowCount());
    const QDir here = QDir::current();

    const QString current = here.filePath(QString::fromLatin1(kConnectionFileName));
    if (QFile::exists(current))
        if (const auto settings = readConnectionFile(current))
            m_current->setPlainText(currentConnectionLines(*settings).join(QLatin1Char('\n')));
    const QString older = here.filePath(QString::fromLatin1(kOlderConnectionFileName));
    if (QFile::exists(older))
        if (const auto settings = readOlderConnectionFile(older))
            m_older->setPlainText(olderConnectionLines(*settings).join(QLatin1Char('\n')));

    // The connection lives for one load. The rows are already held in `lines` when it is closed,
    // and current accounts come before older ones.
    TModulo db;
    QList<OperatorLine> lines = currentOperators(db);
    lines += olderOperators(db);
    db.mDesconectar();
    // The model takes ownership of the items. Nothing is sorted here, so grid order is query
    // order.
    for (const OperatorLine &l : lines)
        m_operators->appendRow({new QStandardItem(l.tabla), new QStandardItem(l.operador), new QStandardItem(l.clave),
                                new QStandardItem(l.nombre)});

    // Last on purpose of order: a message about the logo appears when the boxes and the grid are
    // already filled.
    QString why;
    if (!writeLogoHex(here.filePath(QString::fromLatin1(kLogoFile)), here.filePath(QString::fromLatin1(kLogoHexFile)), &why))
        msgStop(why);
}

void TForm1::ediconexion()
{
    openConnectionForm(this, QStringLiteral(" Configuracion de Conexion a Base de datos"));
}

} // namespace velmor::support

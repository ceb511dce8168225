/*
 * Builds the window that the collection forms derive from and shows the progress of their work in
 * it. A running job calls begin() with its total, advance() with a running count and end(), which
 * drive the label and the bar, while addRow() fills the grid through its model. begin() and
 * advance() also process pending events, so clicks and a close can arrive in the middle of a job.
 * Closing the window calls mDesconectar() on the form's own TModulo.
 */
#include "CollectionForm.h"

#include "ui/HelpService.h"
#include "ui/OpeningSize.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmor {

CollectionForm::CollectionForm(QWidget *owner, const QString &lastColumn, const QString &waiting,
                               const QString &status)
    : QDialog(owner)
{
    auto *layout = new QVBoxLayout(this);
    m_toolBar = new QToolBar(this);
    layout->addWidget(m_toolBar);
    m_body = new QVBoxLayout;
    layout->addLayout(m_body);

    auto *data = new QGroupBox(QStringLiteral("Datos de Importacion"), this);
    auto *dataLayout = new QVBoxLayout(data);
    m_grid = new TextTableModel({QStringLiteral("Codigo"), QStringLiteral("Fecha"), QStringLiteral("Hora"), lastColumn}, this);
    m_view = new QTableView(data);
    m_view->setModel(m_grid);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->horizontalHeader()->setStretchLastSection(true);
    dataLayout->addWidget(m_view);
    layout->addWidget(data);

    auto *state = new QGroupBox(QStringLiteral("Estado del Proceso"), this);
    auto *stateLayout = new QVBoxLayout(state);
    m_state = new QLabel(waiting, state);
    m_bar = new QProgressBar(state);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_memo = new QPlainTextEdit(state);
    m_memo->setReadOnly(true);
    // Beyond 2000 lines the memo drops its oldest ones, so a long run cannot grow it without end.
    m_memo->setMaximumBlockCount(2000);
    stateLayout->addWidget(m_state);
    stateLayout->addWidget(m_bar);
    stateLayout->addWidget(m_memo);
    layout->addWidget(state);
    m_statusBar = new QStatusBar(this);
    m_statusBar->setSizeGripEnabled(false);
    m_statusBar->showMessage(status);
    layout->addWidget(m_statusBar);
    resize(640, 560);
}

CollectionForm::~CollectionForm() = default;

void CollectionForm::giveTheGridTheRoom(int memoLines)
{
    m_memo->setMaximumHeight(memoLines * m_memo->fontMetrics().lineSpacing());
    auto *box = qobject_cast<QBoxLayout *>(layout());
    // The two groups are found by place: the state group must stay directly after the data group
    // in the layout, or the weights below go to something else.
    const int data = box ? box->indexOf(m_view->parentWidget()) : -1;
    if (data >= 0 && data + 1 < box->count()) {
        box->setStretch(data, 3);     // "Datos de Importacion"
        box->setStretch(data + 1, 1); // "Estado del Proceso"
    }
    openAt(*this, QSize(640, kReferenceScreen.height()));
}

void CollectionForm::begin(const QString &text, int total)
{
    m_state->setText(text);
    // A range of 0 to 0 would turn the bar into a busy indicator, so a total of zero or less gets
    // 100.
    m_bar->setRange(0, total > 0 ? total : 100);
    m_bar->setValue(0);
    QApplication::processEvents();
}

void CollectionForm::advance(int done)
{
    m_bar->setValue(done);
    // Repaint now and then, so that a long step keeps the window alive.
    if (done % 50 == 0)
        QApplication::processEvents();
}

void CollectionForm::setText(const QString &text)
{
    m_state->setText(text);
}

void CollectionForm::end()
{
    m_bar->setValue(m_bar->maximum());
}

void CollectionForm::addRow(const RawPunch &punch)
{
    // The order follows the column headings set in the constructor, where the derived form names
    // the last one.
    m_grid->appendRow({punch.code, punch.date, punch.time, punch.device});
}

void CollectionForm::offerHelp(const QString &toolText, const QString &topic, const QString &caption, QMenu *menu,
                               bool always)
{
    if (!always && !helpAvailable(topic))
        return;
    // The texts are captured by value because the action outlives this call; help() is asked again
    // at each click.
    auto show = [this, topic, caption] {
        if (help())
            help()->show(topic, caption, this);
    };
    if (menu)
        menu->addAction(QStringLiteral("Ayuda"), this, show);
    m_toolBar->addAction(toolText, this, show);
}

void CollectionForm::clearGrid()
{
    m_grid->clear();
}

void CollectionForm::closeEvent(QCloseEvent *event)
{
    m_modulo.mDesconectar();
    QDialog::closeEvent(event);
}

} // namespace velmor

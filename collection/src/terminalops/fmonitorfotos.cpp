/*
 * Dialog that imports photo files from a folder into the database, lists the stored photos of a
 * date range and shows the selected one beside the employee's picture. mProcesar fills m_list and
 * the grid model in the same order, and a row index means the same photo in both. Selecting a row
 * leads to mostrar, which sets m_current, and mSeparar marks the photo at that index. Database
 * work goes through short-lived PhotoStore objects on the shared m_modulo, and a store failure in
 * loading or listing closes the dialog.
 */
#include "fmonitorfotos.h"

#include "FileWrite.h"

#include "TerminalOpsForm.h"
#include "dialogs/WaitWindow.h"
#include "ui/HelpService.h"
#include "ui/MessageService.h"
#include "ui/OpeningSize.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmor {

namespace {

// Writes the picture to `file` in the current folder and shows it; a file that cannot be
// written is told, with the reason.
void showPicture(QLabel *label, const QByteArray &bytes, const QString &file)
{
    QString why;
    // A failed write does not stop the display, since the pixmap is loaded from the bytes in
    // memory and not from the file.
    if (!writeFileWhole(file, bytes, &why))
        msgStop(fileWriteFailure(file, why));
    QPixmap pixmap;
    // Empty or undecodable bytes clear the label, so the picture of the previous row does not stay
    // beside the new one.
    if (!bytes.isEmpty() && pixmap.loadFromData(bytes))
        label->setPixmap(pixmap.scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        label->clear();
}

QLabel *pictureArea(QWidget *parent)
{
    auto *l = new QLabel(parent);
    // The fixed size matters because showPicture scales to the label's current size.
    l->setFixedSize(200, 200);
    l->setFrameShape(QFrame::Box);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

} // namespace

fmonitorfotos::fmonitorfotos(QWidget *owner) : QDialog(owner), m_modulo(this)
{
    setWindowTitle(QStringLiteral("Monitoreo de fotos de ingreso registradas"));
    auto *toolBar = new QToolBar(this);
    connect(toolBar->addAction(QStringLiteral(" Cargar Fotos ")), &QAction::triggered, this, &fmonitorfotos::mCargarFotos);
    connect(toolBar->addAction(QStringLiteral(" Separar ")), &QAction::triggered, this, &fmonitorfotos::mSeparar);
    connect(toolBar->addAction(QStringLiteral(" Salir ")), &QAction::triggered, this, &fmonitorfotos::mSalir);
    if (helpAvailable(QStringLiteral("Monitoreo de Fotografias")))
        connect(toolBar->addAction(QStringLiteral(" Ayuda ")), &QAction::triggered, this,
                [this] { help()->show(QStringLiteral("Monitoreo de Fotografias"), windowTitle(), this); });

    auto *fechas = new QGroupBox(QStringLiteral("Fechas Proceso"), this);
    auto *fechasLayout = new QHBoxLayout(fechas);
    m_desde = new QDateEdit(fechas);
    m_hasta = new QDateEdit(fechas);
    for (QDateEdit *d : {m_desde, m_hasta}) {
        d->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        d->setCalendarPopup(true);
    }
    auto *procesar = new QPushButton(QStringLiteral("Procesar"), fechas);
    connect(procesar, &QPushButton::clicked, this, &fmonitorfotos::mProcesar);
    m_filter = new QCheckBox(QStringLiteral("Filtradoespecial"), fechas);
    fechasLayout->addWidget(new QLabel(QStringLiteral("Desde"), fechas));
    fechasLayout->addWidget(m_desde);
    fechasLayout->addWidget(new QLabel(QStringLiteral("Hasta"), fechas));
    fechasLayout->addWidget(m_hasta);
    fechasLayout->addWidget(procesar);
    fechasLayout->addWidget(m_filter);
    const char *options[] = {"Todas", "Sin Separar", "Separadas"};
    // The position of each button carries its meaning: filter tests indexes 1 and 2 and treats
    // anything else as "Todas".
    for (int i = 0; i < 3; ++i) {
        m_options[i] = new QRadioButton(QString::fromLatin1(options[i]), fechas);
        fechasLayout->addWidget(m_options[i]);
    }
    m_options[0]->setChecked(true);

    m_filterEdit = new QLineEdit(this);
    m_filterEdit->setVisible(false);
    m_rows = new QStandardItemModel(0, 6, this);
    m_rows->setHorizontalHeaderLabels({QStringLiteral("Codigo"), QStringLiteral("Nombre"), QStringLiteral("Dni"),
                                       QStringLiteral("Fecha "), QStringLiteral("Hora"), QStringLiteral("Marca")});
    m_proxy = filterProxy(this, m_rows);
    m_view = rowGrid(this, m_proxy);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // The view counts rows after filtering, while m_list follows the source model. With a filter
    // on, view row 0 may be source row 12, so the index is mapped back before mostrar uses it. The
    // current index is invalid when no row is left, and nothing is loaded then.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    mostrar(m_proxy->mapToSource(current).row());
            });
    bindFilterToggle(m_filter, m_filterEdit, m_proxy);

    auto *monitor = new QGroupBox(QStringLiteral("Monitor"), this);
    auto *monitorLayout = new QVBoxLayout(monitor);
    auto *pictures = new QHBoxLayout;
    m_employee = pictureArea(monitor);
    m_photo = pictureArea(monitor);
    pictures->addWidget(m_employee);
    pictures->addWidget(m_photo);
    m_validada = new QLabel(monitor);
    m_validada->setStyleSheet(QStringLiteral("color: green; font-weight: bold;"));
    monitorLayout->addLayout(pictures);
    monitorLayout->addWidget(m_validada);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);

    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(m_filterEdit);
    left->addWidget(m_view, 1);
    body->addLayout(left, 1);
    body->addWidget(monitor);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(toolBar);
    layout->addWidget(fechas);
    layout->addLayout(body, 1);
    layout->addWidget(m_bar);
    openAt(*this, QSize(1000, 560));
}

void fmonitorfotos::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The default range, from 30 days ago to today, is set on the first showing only. Later
    // showings keep the dates the operator chose.
    if (m_shown)
        return;
    m_shown = true;
    m_hasta->setDate(QDate::currentDate());
    m_desde->setDate(QDate::currentDate().addDays(-30));
}

// Tells the operator and closes the dialog, so callers must return straight after it.
void fmonitorfotos::failed()
{
    msgStop(QStringLiteral("Error en la conexion con la base de datos"));
    mSalir();
}

void fmonitorfotos::mCargarFotos()
{
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Seleccione la carpeta de fotos"));
    if (!folder.isEmpty())
        cargarCarpeta(folder);
}

int fmonitorfotos::cargarCarpeta(const QString &folder)
{
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    PhotoStore store(m_modulo);
    int added = 0;
    for (int i = 0; i < files.size(); ++i) {
        // Multiplying before dividing keeps the integer steps: four files give 25, 50, 75 and 100.
        // An empty folder never enters the loop, so there is no division by zero.
        m_bar->setValue(static_cast<int>((i + 1) * 100 / files.size()));
        // Lets the bar repaint while holding back clicks and keys; otherwise the operator could
        // close the dialog or start another load in the middle of this loop.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const std::optional<PhotoName> name = parsePhotoName(files.at(i));
        if (!name)
            continue;
        const bool known = store.has(*name);
        // Checked before known is used, because the answer of a failed look-up means nothing. The
        // count returned covers the photos added up to that point.
        if (store.failed()) {
            failed();
            return added;
        }
        if (known)
            continue;
        QFile file(QDir(folder).filePath(files.at(i)));
        // A file that cannot be opened is passed over without a message and is not counted; the
        // rest of the folder still loads.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        if (!store.insert(*name, file.readAll(), files.at(i))) {
            failed();
            return added;
        }
        ++added;
    }
    return added;
}

PhotoFilter fmonitorfotos::filter() const
{
    return m_options[1]->isChecked() ? PhotoFilter::SinSeparar
           : m_options[2]->isChecked() ? PhotoFilter::Separadas
                                       : PhotoFilter::Todas;
}

void fmonitorfotos::mProcesar()
{
    WAITON(QStringLiteral("Preparando listado - Por favor espere "));
    PhotoStore store(m_modulo);
    m_list = store.photos(m_desde->date(), m_hasta->date(), filter());
    // The wait window is taken down first, so that it is gone when failed shows its message.
    WAITOFF();
    if (store.failed()) {
        failed();
        return;
    }
    m_rows->removeRows(0, m_rows->rowCount());
    // Set after the old rows are removed, since their removal can change the current row. Until a
    // new row is selected, mSeparar then does nothing.
    m_current = -1;
    for (const PhotoRow &p : m_list)
        appendTextRow(m_rows, {p.code, p.name, p.dni, p.date.toString(QStringLiteral("dd-MM-yyyy")), p.time, p.check});
    fitColumns(*m_view, true);
    m_validada->clear();
    m_photo->clear();
    m_employee->clear();
    // Making the first row current triggers currentRowChanged and so loads its pictures through
    // mostrar. If the filter text hides that row, the mapped index is invalid and the picture
    // areas stay empty.
    if (!m_list.isEmpty())
        m_view->setCurrentIndex(m_proxy->mapFromSource(m_rows->index(0, 0)));
}

void fmonitorfotos::mostrar(int row)
{
    if (row < 0 || row >= m_list.size())
        return;
    m_current = row;
    const PhotoRow &p = m_list.at(row);
    PhotoStore store(m_modulo);
    // Both pictures go to fixed file names, so each selection overwrites the files of the one
    // before.
    showPicture(m_photo, store.photo(p), QStringLiteral("Imagen1.jpg"));
    m_validada->setText(store.punchExists(p) ? QStringLiteral("Marca Validada") : QString());
    showPicture(m_employee, store.employeePicture(p.code), QStringLiteral("Imagen.jpg"));
}

void fmonitorfotos::mSeparar()
{
    if (m_current < 0 || m_current >= m_list.size())
        return;
    // The list and the grid change only after the store has accepted the mark; on failure both
    // keep their old value.
    if (!PhotoStore(m_modulo).mark(m_list.at(m_current)))
        return;
    m_list[m_current].check = QStringLiteral("X");
    // Column 5 is "Marca". The row is updated in place without a new query, so under "Sin Separar"
    // a photo just marked stays listed until the next mProcesar.
    m_rows->item(m_current, 5)->setText(QStringLiteral("X"));
}

void fmonitorfotos::mSalir()
{
    // For a visible dialog, close leads through reject to done, where the database is
    // disconnected.
    close();
}

void fmonitorfotos::done(int result)
{
    // Accepting, rejecting and closing a visible dialog all pass through done, which makes this
    // the one place to drop the connection.
    m_modulo.mDesconectar();
    QDialog::done(result);
}

} // namespace velmor

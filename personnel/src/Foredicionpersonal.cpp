/*
 * Builds a tabbed dialog that adds or edits one employee record, with two functions that open it.
 * The openers set the action name and the form's mode, mCargar then fills the lists and fields,
 * and the caller's run function receives the form if loading succeeded. Line edits are reached by
 * column name through one hash, which fillFields writes and recordFromFields reads, so both depend
 * on the names given in buildPages. Saving runs from the code check through a confirmation to the
 * store, and accept and reject both end in done, which disconnects and clears the shared row.
 */
#include "Foredicionpersonal.h"

#include "FileWrite.h"

#include "EmployeeTerminalPage.h"
#include "TCZKEM.h"
#include "TONDRASIL.h"

#include "app/ProgramVariables.h"
#include "dialogs/FormBackground.h"
#include "dialogs/FormLife.h"
#include "operators/OperatorRights.h"
#include "StaffReports.h"
#include "ui/HelpService.h"
#include "ui/MessageService.h"
#include "ui/OpeningSize.h"
#include "worktables/CodeKey.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmor {

namespace {

// Marker held in cImagen when the chosen picture is too big. mGrabar compares against it and hands
// the store an empty array instead, so these letters do not travel as photo data.
const QByteArray kTooLarge = QByteArrayLiteral("ERROR");

// Button i gets the id i, so the order of the captions is a contract: checkIndex and checkedText
// treat the ids as positions in the matching list of codes.
QButtonGroup *radios(QWidget *parent, QLayout *layout, const QStringList &captions)
{
    auto *group = new QButtonGroup(parent);
    for (int i = 0; i < captions.size(); ++i) {
        auto *b = new QRadioButton(captions.at(i), parent);
        group->addButton(b, i);
        layout->addWidget(b);
    }
    return group;
}

// An exclusive group does not let its checked button be unchecked, so exclusivity is lifted while
// the buttons are cleared and restored afterwards.
void checkNone(QButtonGroup *group)
{
    group->setExclusive(false);
    for (QAbstractButton *b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

// A negative index, such as indexOf returns for an unknown code, clears the group. An index that
// has no button leaves the choice as it was.
void checkIndex(QButtonGroup *group, int index)
{
    if (index < 0) {
        checkNone(group);
        return;
    }
    if (QAbstractButton *b = group->button(index))
        b->setChecked(true);
}

// checkedId is -1 while nothing is chosen, and the caller's none value is returned then. With the
// codes D, E and O, id 1 gives E.
QString checkedText(const QButtonGroup *group, const QStringList &codes, const QString &none)
{
    const int id = group->checkedId();
    return id >= 0 && id < codes.size() ? codes.at(id) : none;
}

QPixmap noPicture()
{
    QPixmap pixmap;
    pixmap.loadFromData(placeholderPicture());
    return pixmap;
}

} // namespace

// Makes the widgets but reads no employee: the openers set lagregar and cCodperson after
// construction, so loading has to wait for mCargar.
Foredicionpersonal::Foredicionpersonal(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Foredicionpersonal"));
    setWindowTitle(QStringLiteral("Edicion de Datos Personal"));
    applyFormBackground(this);
    auto *layout = new QVBoxLayout(this);
    m_toolBar = new QToolBar(this);
    layout->addWidget(m_toolBar);
    // Without this right neither the toolbar action nor the button is made and m_grabarButton
    // stays null, so code that uses grabarButton() has to test it.
    const bool mayEdit = FAPRO(QStringLiteral("op3"));
    if (mayEdit)
        m_toolBar->addAction(QStringLiteral(" Grabar "), this, &Foredicionpersonal::mGrabar)->setToolTip(QStringLiteral("Grabar datos"));
    m_toolBar->addAction(QStringLiteral(" Salir "), this, &Foredicionpersonal::mSalir);
    if (helpAvailable(QStringLiteral("Edicion Personal")))
        m_toolBar->addAction(QStringLiteral("Ayuda"), this, [this] {
            help()->show(QStringLiteral("Edicion Personal"), QStringLiteral("Ayuda"), this);
        });

    auto *body = new QHBoxLayout;
    auto *side = new QVBoxLayout;
    auto *poster = new QLabel(this);
    poster->setPixmap(QPixmap(programPicture(QStringLiteral("afichevelmor"))));
    side->addWidget(poster);
    m_summary = new QLabel(this);
    m_summary->setWordWrap(true);
    side->addWidget(m_summary);
    side->addStretch();
    body->addLayout(side);
    m_pages = new QTabWidget(this);
    body->addWidget(m_pages, 1);
    layout->addLayout(body, 1);
    buildPages();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    if (mayEdit) {
        m_grabarButton = new QPushButton(QStringLiteral("Grabar"), this);
        connect(m_grabarButton, &QPushButton::clicked, this, &Foredicionpersonal::mGrabar);
        buttons->addWidget(m_grabarButton);
    }
    auto *salir = new QPushButton(QStringLiteral("Salir"), this);
    connect(salir, &QPushButton::clicked, this, &Foredicionpersonal::reject);
    buttons->addWidget(salir);
    layout->addLayout(buttons);
    auto *status = new QStatusBar(this);
    status->showMessage(QStringLiteral("Edicion de los Datos de  un a ficha personal "));
    layout->addWidget(status);
    openAt(*this, QSize(820, 660));
}

Foredicionpersonal::~Foredicionpersonal() = default;

// Registers the new edit under its column, the key by which field() finds it; a second edit for
// the same column would replace the first in the hash. The validator and the upper-casing act on
// typing, while maxLength also cuts text set by code, so it must cover the longest value that is
// loaded.
QLineEdit *Foredicionpersonal::addEdit(const QString &column, int maxLength, const QString &pattern, bool upper)
{
    auto *edit = new QLineEdit(this);
    edit->setMaxLength(maxLength);
    QFont font(QStringLiteral("Arial"), 10);
    font.setBold(true);
    edit->setFont(font);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Text, QColor(0, 0, 128));
    edit->setPalette(palette);
    if (!pattern.isEmpty())
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
    // textEdited is emitted for the user's typing and not for setText, so this handler does not
    // trigger itself. setText moves the cursor to the end, so its position is put back; otherwise
    // typing in the middle of a name would jump to the end after one letter.
    if (upper)
        connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &t) {
            const int at = edit->cursorPosition();
            edit->setText(t.toUpper());
            edit->setCursorPosition(at);
        });
    m_edits.insert(column, edit);
    return edit;
}

void Foredicionpersonal::buildPages()
{
    auto combo = [this] {
        auto *c = new QComboBox(this);
        QFont font(QStringLiteral("Courier"), 10);
        font.setBold(true);
        c->setFont(font);
        // The lists are filled as the form shows: see fillCombos().
        c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        return c;
    };
    auto dateEdit = [this] {
        auto *d = new QDateEdit(this);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        return d;
    };

    // Datos Generales
    auto *general = new QWidget(m_pages);
    auto *generalLayout = new QHBoxLayout(general);
    auto *identity = new QGroupBox(QStringLiteral("Datos de Identificacion  del personal"), general);
    auto *f1 = new QFormLayout(identity);
    QLineEdit *codigo = addEdit(QStringLiteral("codperson"), 8, QStringLiteral("\\d{0,8}"));
    // Leaving the field or pressing Enter checks a new employee's code early. The result is not
    // used here, since the operator has been told by then and mGrabar checks again. The m_loaded
    // test keeps the check from running before mCargar has begun.
    connect(codigo, &QLineEdit::editingFinished, this, [this] {
        if (lagregar && m_loaded)
            fValidaCodigo();
    });
    f1->addRow(QStringLiteral("Codigo"), codigo);
    f1->addRow(QStringLiteral("DNI"), addEdit(QStringLiteral("dniperson"), 9, QStringLiteral("\\d{0,9}")));
    f1->addRow(QStringLiteral("Clave/reloj"), addEdit(QStringLiteral("clavereloj"), 6, QStringLiteral("\\d{0,6}")));
    f1->addRow(QStringLiteral("Nombre"), addEdit(QStringLiteral("nomperson"), 45, {}, true));
    f1->addRow(QStringLiteral("Direccion"), addEdit(QStringLiteral("dirperson"), 60, {}, true));
    m_memo = new QPlainTextEdit(identity);
    m_memo->setMaximumHeight(60);
    f1->addRow(m_memo);
    auto *badge = new QHBoxLayout;
    badge->addWidget(addEdit(QStringLiteral("fotocheck"), 8, QStringLiteral("\\d{0,8}")));
    badge->addWidget(addEdit(QStringLiteral("rfnumero"), 10, QStringLiteral("\\d{0,10}")));
    f1->addRow(QStringLiteral("Fotocheck "), badge);
    generalLayout->addWidget(identity, 1);
    m_photo = new QLabel(general);
    m_photo->setFixedSize(150, 190);
    m_photo->setAlignment(Qt::AlignCenter);
    m_photo->setFrameShape(QFrame::Box);
    // QLabel has no double-click signal, so eventFilter watches the label for the double click
    // that opens the picture dialog.
    m_photo->installEventFilter(this);
    generalLayout->addWidget(m_photo);
    m_pages->addTab(general, QStringLiteral("Datos Generales"));

    // Datos Referenciales
    auto *refs = new QWidget(m_pages);
    auto *f2 = new QFormLayout(refs);
    f2->addRow(QStringLiteral("Ruc"), addEdit(QStringLiteral("rucperson"), 11, QStringLiteral("\\d{0,11}")));
    f2->addRow(QStringLiteral("Lm/"), addEdit(QStringLiteral("lmven"), 16));
    m_fechanac = dateEdit();
    f2->addRow(QStringLiteral("Fecha Nacimiento"), m_fechanac);
    auto *phones = new QHBoxLayout;
    for (const char *c : {"telefono1", "telefono2", "fax"})
        phones->addWidget(addEdit(QString::fromLatin1(c), 12));
    f2->addRow(QStringLiteral("Telefonos"), phones);
    auto *civilBox = new QGroupBox(QStringLiteral("Estado Civil"), refs);
    // The button ids follow civilStateCaptions and are used as positions in civilStateCodes, so
    // the two lists must keep the same order.
    m_civil = radios(civilBox, new QHBoxLayout(civilBox), civilStateCaptions());
    f2->addRow(civilBox);
    auto *sexBox = new QGroupBox(QStringLiteral("Sexo"), refs);
    m_sex = radios(sexBox, new QHBoxLayout(sexBox), {QStringLiteral("Masculino"), QStringLiteral("Femenino")});
    f2->addRow(sexBox);
    f2->addRow(QStringLiteral("Referencias"), addEdit(QStringLiteral("referencia"), 42));
    f2->addRow(QStringLiteral("Dir. Referencial"), addEdit(QStringLiteral("dirrefer"), 54));
    f2->addRow(QStringLiteral("Familiar"), addEdit(QStringLiteral("dirpadre"), 42));
    f2->addRow(QStringLiteral("E-Mail"), addEdit(QStringLiteral("mail"), 42));
    f2->addRow(QStringLiteral("Conyugue"), addEdit(QStringLiteral("contugue"), 42));
    m_pages->addTab(refs, QStringLiteral("Datos Referenciales"));

    // Datos Laborales, in two columns: in one the page alone would need more height than a
    // 1366x768 desktop leaves the form.
    auto *work = new QWidget(m_pages);
    auto *workLayout = new QHBoxLayout(work);
    auto *f3 = new QFormLayout;
    auto *f4 = new QFormLayout;
    workLayout->addLayout(f3, 1);
    workLayout->addLayout(f4, 1);
    // Up to six digits, then an optional point with up to two decimals. The longest entry,
    // 999999.99, has nine characters, which is the maximum length given.
    f3->addRow(QStringLiteral("Sueldo"), addEdit(QStringLiteral("sueldo"), 9, QStringLiteral("\\d{0,6}(\\.\\d{0,2})?")));
    // This edit is not registered in m_edits, so field() does not find it and clearFields has to
    // clear it separately.
    m_modalidad = new QLineEdit(work);
    m_modalidad->setReadOnly(true);
    f3->addRow(QStringLiteral("Modalidad"), m_modalidad);
    auto *stateBox = new QGroupBox(QStringLiteral("Estado Trabajador"), work);
    auto *stateRow = new QHBoxLayout(stateBox);
    m_activo = new QCheckBox(QStringLiteral("Activo"), stateBox);
    stateRow->addWidget(m_activo);
    f3->addRow(stateBox);
    f3->addRow(QStringLiteral("Cusspp"), addEdit(QStringLiteral("cusspp"), 14));
    f3->addRow(QStringLiteral("Autogenerado"), addEdit(QStringLiteral("autogenera"), 16));
    auto *typeBox = new QGroupBox(QStringLiteral("Tipo Trabajador"), work);
    // The ids 0, 1 and 2 stand for the codes D, E and O in fillFields and recordFromFields; a
    // change of order here must be made there too.
    m_workerType = radios(typeBox, new QHBoxLayout(typeBox),
                          {QStringLiteral("Designado"), QStringLiteral("Empleado"), QStringLiteral("Obrero")});
    f3->addRow(typeBox);
    auto *vacBox = new QGroupBox(QStringLiteral("Periodo Vacacional"), work);
    m_vacation = radios(vacBox, new QHBoxLayout(vacBox), {QStringLiteral("15"), QStringLiteral("30")});
    f3->addRow(vacBox);
    m_empresa = combo();
    m_grupo = combo();
    m_opcion = combo();
    m_horario = combo();
    f4->addRow(QStringLiteral("Empresa"), m_empresa);
    f4->addRow(QStringLiteral("Grupo de Trabajo"), m_grupo);
    f4->addRow(QStringLiteral("Dato Opcional "), m_opcion);
    f4->addRow(QStringLiteral("Horario"), m_horario);
    f4->addRow(QStringLiteral("Cargo"), addEdit(QStringLiteral("cargperson"), 42));
    f4->addRow(QStringLiteral("Jefe Inmediato "), addEdit(QStringLiteral("supervisor"), kSupervisorLength));
    m_fechaing = dateEdit();
    f4->addRow(QStringLiteral("Fecha Ingreso"), m_fechaing);
    auto *retiro = new QHBoxLayout;
    m_fecharet = dateEdit();
    // A QDateEdit cannot be empty, so this box says whether the date beside it counts. Unchecked,
    // the record gets an invalid date, meaning no retirement date.
    m_grabarRetiro = new QCheckBox(QStringLiteral("Grabar Fecha Retiro"), work);
    retiro->addWidget(m_fecharet);
    retiro->addWidget(m_grabarRetiro);
    f4->addRow(QStringLiteral("Fecha Retiro"), retiro);
    m_pages->addTab(work, QStringLiteral("Datos Laborales"));

    // The employee's terminal operations live on the fourth page, which stays disabled.
    oZkem = new TCZKEM(this);
    oTQW = new TONDRASIL(this);
    // The employee is passed as a function, not as a value: at this point the fields are still
    // empty, and a call made later reads what they hold then, including edits not yet saved.
    m_terminalPage = new EmployeeTerminalPage(*oZkem, *oTQW, m_modulo, [this] {
        TransferEmployee e;
        e.code = field(QStringLiteral("codperson"))->text().trimmed();
        e.dni = field(QStringLiteral("dniperson"))->text().trimmed();
        e.name = field(QStringLiteral("nomperson"))->text().trimmed();
        e.card = field(QStringLiteral("rfnumero"))->text().trimmed();
        e.enabled = m_activo->isChecked();
        return e;
    }, m_pages);
    m_pages->addTab(m_terminalPage, QStringLiteral("Registro y Enrolamiento de Huellas"));
    m_pages->setTabEnabled(3, false);
}

// Loads a form that is shown directly. The openers call mCargar before showing, so m_loaded is
// already set for them and the operator's data is not loaded over.
void Foredicionpersonal::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_loaded)
        mCargar();
}

// Company, group and option come from the shared program lists and the schedules from the store,
// so the result tells only whether the schedules could be read. The boxes are cleared first, so a
// repeated load does not double their entries.
bool Foredicionpersonal::fillCombos()
{
    const ProgramVariables &g = globals();
    m_empresa->clear();
    m_empresa->addItems(g.AEMPRESAG);
    m_grupo->clear();
    m_grupo->addItems(g.AGRUPOG);
    m_opcion->clear();
    m_opcion->addItems(g.AOPCIONG);
    m_horario->clear();
    // Kept at index 0 by sorting the schedules apart and adding them after it. fillFields relies
    // on this when it starts its search at 1.
    m_horario->addItem(QStringLiteral("No Definido"));
    bool ok = false;
    const QList<ScheduleChoice> schedules = m_store.schedules(&ok);
    QStringList items;
    for (const ScheduleChoice &s : schedules)
        items << scheduleItemText(s);
    items.sort();
    m_horario->addItems(items);
    // Each box is at least as wide as its longest entry, which the operator reads whole.
    for (QComboBox *c : {m_empresa, m_grupo, m_opcion, m_horario})
        c->setMinimumWidth(c->sizeHint().width());
    return ok;
}

void Foredicionpersonal::clearFields()
{
    for (QLineEdit *e : std::as_const(m_edits))
        e->clear();
    m_memo->clear();
    m_modalidad->clear();
}

bool Foredicionpersonal::mCargar()
{
    // Set before anything can fail, so that a later showEvent does not start a second load even
    // when this one ends early.
    m_loaded = true;
    // The box holds at least one entry, so its current index is never -1 after filling. For a new
    // employee the comparison in recordFromFields therefore fails and the code comes from the
    // chosen item.
    m_storedScheduleIndex = -1;
    if (!fillCombos()) {
        msgStop(QStringLiteral("Error al cargar horarios"));
        endWhileBuilt(*this);
        return false;
    }
    m_pages->setCurrentIndex(0);
    m_pages->setTabEnabled(3, false);
    if (lagregar) {
        clearFields();
        bool ok = false;
        const auto highest = m_store.highestCode(&ok);
        if (!ok) {
            msgStop(QStringLiteral("Error al validar codigo de personal"));
            endWhileBuilt(*this);
            return false;
        }
        // The code is a proposal that the operator may overwrite. fValidaCodigo checks whatever
        // stands here before the save.
        field(QStringLiteral("codperson"))->setText(nextEmployeeCode(highest));
        field(QStringLiteral("codperson"))->setReadOnly(false);
        field(QStringLiteral("sueldo"))->setText(QStringLiteral("0.00"));
        m_activo->setChecked(true);
        const QDate today = QDate::currentDate();
        m_fechaing->setDate(today);
        m_fecharet->setDate(today);
        // The date edit needs some starting value; 10800 days back is about twenty-nine and a half
        // years.
        m_fechanac->setDate(today.addDays(-10800));
        m_grabarRetiro->setChecked(false);
        checkNone(m_civil);
        checkNone(m_sex);
        checkNone(m_workerType);
        // The vacation period starts on its first button, 15, while the other groups start with
        // nothing chosen.
        checkIndex(m_vacation, 0);
        m_summary->clear();
    } else {
        // The code is taken from the first value of the shared row, replacing what the opener put
        // in cCodperson. ADATA must therefore still be filled here; done empties it.
        cCodperson = globals().ADATA.value(0).toString();
        const auto r = m_store.employee(cCodperson);
        if (!r) {
            // Blank fields are never offered for a save that would blank the stored row.
            msgStop(QStringLiteral("Error al Editar registro "));
            endWhileBuilt(*this);
            return false;
        }
        fillFields(*r);
        field(QStringLiteral("codperson"))->setText(cCodperson);
        // The code stays fixed while editing, and recordFromFields takes it from cCodperson, not
        // from this field.
        field(QStringLiteral("codperson"))->setReadOnly(true);
    }
    // Comes after both branches because the photo is looked up by the code they have just set.
    showStoredPhoto();
    // The terminal page's list and fingerprint state; a state that cannot be read has been
    // told and ends the form.
    if (!m_terminalPage->mCargar()) {
        endWhileBuilt(*this);
        return false;
    }
    return true;
}

// Needs the boxes filled beforehand, since it selects entries by position. Line edits receive
// trimmed text, so padding blanks in the stored values are not shown.
void Foredicionpersonal::fillFields(const EmployeeRecord &r)
{
    // field() gives null for a column that addEdit did not register, and the result is used at
    // once, so each name below must match one in buildPages exactly.
    auto set = [this](const char *column, const QString &value) { field(QString::fromLatin1(column))->setText(value.trimmed()); };
    set("codperson", r.codperson);
    set("dniperson", r.dniperson);
    set("clavereloj", r.clavereloj);
    set("nomperson", r.nomperson);
    set("dirperson", r.dirperson);
    m_memo->setPlainText(r.adiperson);
    set("fotocheck", r.fotocheck);
    set("rfnumero", r.rfnumero);
    set("rucperson", r.rucperson);
    set("lmven", r.lmven);
    set("telefono1", r.telefono1);
    set("telefono2", r.telefono2);
    set("fax", r.fax);
    set("referencia", r.referencia);
    set("dirrefer", r.dirrefer);
    set("dirpadre", r.dirpadre);
    set("mail", r.mail);
    set("contugue", r.contugue);
    set("sueldo", QString::number(r.sueldo, 'f', 2));
    m_modalidad->setText(r.modalidad);
    m_activo->setChecked(r.activo.trimmed() == QLatin1String("S"));
    set("cusspp", r.cusspp);
    set("autogenera", r.autogenera);
    set("cargperson", r.cargperson);
    set("supervisor", r.supervisor);
    if (r.fechanac.isValid())
        m_fechanac->setDate(r.fechanac);
    if (r.fechaing.isValid())
        m_fechaing->setDate(r.fechaing);
    // A record without a retirement date shows today with the box unchecked, and that date is then
    // not saved. A record with one shows it with the box checked.
    m_grabarRetiro->setChecked(r.fecharet.isValid());
    m_fecharet->setDate(r.fecharet.isValid() ? r.fecharet : QDate::currentDate());
    const QString type = r.tipotrab.trimmed();
    // Any other type gives -1 and leaves the group with no choice, which recordFromFields saves as
    // a blank.
    checkIndex(m_workerType, type == QLatin1String("D") ? 0 : type == QLatin1String("E") ? 1 : type == QLatin1String("O") ? 2 : -1);
    checkIndex(m_sex, r.sexo.trimmed() == QLatin1String("M") ? 0 : 1);
    checkIndex(m_civil, civilStateCodes().indexOf(r.estado.trimmed()));
    // The vacation period is held in the record's seguro: 30 selects the second button, 15 the
    // first, and other text none.
    checkIndex(m_vacation, r.seguro.trimmed() == QLatin1String("30") ? 1 : r.seguro.trimmed() == QLatin1String("15") ? 0 : -1);
    const ProgramVariables &g = globals();
    // The box was filled from this same list in the same order, so the position found in the list
    // is also the position in the box. A code that is not found leaves the current entry.
    if (const int i = catalogueIndex(g.AEMPRESAG, r.gpempresa); i >= 0)
        m_empresa->setCurrentIndex(i);
    if (const int i = catalogueIndex(g.AGRUPOG, r.gpgrupo); i >= 0)
        m_grupo->setCurrentIndex(i);
    if (const int i = catalogueIndex(g.AOPCIONG, r.gpopcional); i >= 0)
        m_opcion->setCurrentIndex(i);
    // The schedule item of the same code as the employee's, as the server holds them equal
    // ("e1" is "E1", " N" is not "N"); an untouched choice saves the code as it is stored.
    m_storedSchedule = r.horario;
    // Starts after the "No Definido" entry and stops at the first match. An empty code matches
    // nothing, so the box stays on index 0.
    for (int i = 1; i < m_horario->count(); ++i)
        if (!codeKey(r.horario).isEmpty() && sameCode(scheduleComboCode(m_horario->itemText(i)), r.horario)) {
            m_horario->setCurrentIndex(i);
            break;
        }
    // Remembered whether or not a match was found. If the stored code is in no entry, index 0 is
    // noted, and a save that leaves the box there writes the stored code back instead of dropping
    // it.
    m_storedScheduleIndex = m_horario->currentIndex();
    m_summary->setText(r.nomperson.trimmed() + QLatin1Char('\n') + r.dirperson.trimmed() + QLatin1Char('\n')
                       + r.cargperson.trimmed());
}

// Shows the stored photo, or the default picture when there is none or its bytes cannot be read as
// an image. cImagen is not touched, as it stands for a picture chosen in this session.
void Foredicionpersonal::showStoredPhoto()
{
    const QString code = lagregar ? field(QStringLiteral("codperson"))->text() : cCodperson;
    const auto stored = m_store.photo(code);
    if (!stored) {
        m_photo->setPixmap(noPicture().scaled(m_photo->size(), Qt::KeepAspectRatio));
        return;
    }
    QPixmap pixmap;
    const QByteArray bytes = decodePhoto(*stored);
    // A relative name, so the copy goes to the working directory of the process and replaces the
    // one from the employee shown before. The label is loaded from the bytes in memory, so a
    // failed write is reported but does not stop the display.
    const QString file = QStringLiteral("Imagen.jpg");
    QString why;
    if (!writeFileWhole(file, bytes, &why))
        msgStop(fileWriteFailure(file, why));
    if (!pixmap.loadFromData(bytes)) {
        msgInfo(QStringLiteral("Error al cargar foto"), QStringLiteral("Importante"));
        m_photo->setPixmap(noPicture().scaled(m_photo->size(), Qt::KeepAspectRatio));
        return;
    }
    m_photo->setPixmap(pixmap.scaled(m_photo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// A double click on the photo opens the file dialog if a code has been entered. It is consumed in
// either case; other events go on to QDialog.
bool Foredicionpersonal::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_photo && event->type() == QEvent::MouseButtonDblClick) {
        if (!field(QStringLiteral("codperson"))->text().trimmed().isEmpty()) {
            const QString file = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                              QStringLiteral("Imagenes (*.jpg *.jpeg *.png *.bmp *.gif)"));
            if (!file.isEmpty())
                mCargarImagen(file);
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Foredicionpersonal::mCargarImagen(const QString &file)
{
    QFile in(file);
    QPixmap pixmap;
    QByteArray bytes;
    // The order matters: the file is read only after it has opened, and bytes keeps the file's own
    // content, which is what gets encoded for the save. On failure the shown picture and cImagen
    // stay as they were.
    if (!in.open(QIODevice::ReadOnly) || !pixmap.loadFromData(bytes = in.readAll())) {
        msgStop(QStringLiteral("Error al subir imagen"));
        return;
    }
    m_photo->setPixmap(pixmap.scaled(m_photo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    const QByteArray text = photoText(bytes);
    // The preview is already showing the picture at this point. One that is too large leaves the
    // marker in cImagen, and choosing a smaller one afterwards replaces it.
    if (!photoTextFits(text)) {
        cImagen = kTooLarge;
        msgInfo(QString::fromUtf8("Lo siento, Debe seleccionar una imagen de menor tamaño si desea grabar"),
                QStringLiteral(" Aviso"));
        return;
    }
    cImagen = text;
}

// Pads the code in the field itself, so the form shows and saves the same text that was looked up.
// False has two meanings: a taken code leaves the form open for another, while a failed lookup
// closes it.
bool Foredicionpersonal::fValidaCodigo()
{
    QLineEdit *codigo = field(QStringLiteral("codperson"));
    codigo->setText(padEmployeeCode(codigo->text()));
    bool ok = false;
    const bool taken = m_store.codeExists(codigo->text(), &ok);
    if (!ok) {
        msgStop(QStringLiteral("Error al validar codigo de personal"));
        reject();
        return false;
    }
    if (taken) {
        msgInfo(QStringLiteral("[Codigo ya se encuentra registrado]"), QStringLiteral(" Aviso "));
        return false;
    }
    return true;
}

// The reverse of fillFields: turns texts, button ids and box entries back into codes. It changes
// nothing in the form and does no checking.
EmployeeRecord Foredicionpersonal::recordFromFields() const
{
    auto get = [this](const char *column) { return field(QString::fromLatin1(column))->text().trimmed(); };
    EmployeeRecord r;
    r.codperson = lagregar ? get("codperson") : cCodperson;
    r.dniperson = get("dniperson");
    r.clavereloj = get("clavereloj");
    // Upper-casing on typing does not reach text set by fillFields, so a name loaded in lower case
    // is converted here.
    r.nomperson = get("nomperson").toUpper();
    r.dirperson = get("dirperson").toUpper();
    r.adiperson = m_memo->toPlainText();
    r.fotocheck = get("fotocheck");
    r.rfnumero = get("rfnumero");
    r.rucperson = get("rucperson");
    r.lmven = get("lmven");
    r.fechanac = m_fechanac->date();
    r.telefono1 = get("telefono1");
    r.telefono2 = get("telefono2");
    r.fax = get("fax");
    r.estado = checkedText(m_civil, civilStateCodes(), QStringLiteral("  "));
    r.sexo = m_sex->checkedId() == 0 ? QStringLiteral("M") : QStringLiteral("F");
    r.referencia = get("referencia");
    r.dirrefer = get("dirrefer");
    r.dirpadre = get("dirpadre");
    r.mail = get("mail");
    r.contugue = get("contugue");
    r.sueldo = get("sueldo").toDouble();
    r.modalidad = QStringLiteral("00001");
    r.activo = m_activo->isChecked() ? QStringLiteral("S") : QStringLiteral("N");
    r.cusspp = get("cusspp");
    r.autogenera = get("autogenera");
    r.gpempresa = catalogueComboCode(m_empresa->currentText());
    r.gpgrupo = catalogueComboCode(m_grupo->currentText());
    r.gpopcional = catalogueComboCode(m_opcion->currentText());
    // An untouched choice keeps the stored code exactly, including its case and blanks. If the box
    // opened on index 3 and is still there, m_storedSchedule is used; on index 4 the code is read
    // from the entry's text.
    r.horario = m_horario->currentIndex() == m_storedScheduleIndex ? m_storedSchedule
                                                                   : scheduleComboCode(m_horario->currentText());
    r.cargperson = get("cargperson");
    r.supervisor = get("supervisor");
    r.fechaing = m_fechaing->date();
    r.fecharet = m_grabarRetiro->isChecked() ? m_fecharet->date() : QDate();
    r.tipotrab = checkedText(m_workerType, {QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("O")},
                             QStringLiteral(" "));
    r.seguro = m_vacation->checkedId() == 1 ? QStringLiteral("30") : QStringLiteral("15");
    return r;
}

// Ends in one of three ways: the form stays open for correction, closes as rejected after a store
// failure, or closes as accepted once saved.
void Foredicionpersonal::mGrabar()
{
    if (!FAPRO(QStringLiteral("op3")))
        return;
    // Checked before the question, so the operator is not asked to confirm a code that is already
    // taken. The store can still answer CodeTaken below, for instance if the code was used in the
    // meantime.
    if (lagregar && !fValidaCodigo())
        return;
    if (!msgYesNo(QString::fromUtf8("¿Desea registrar o actualizar los datos del presente trabajador?"),
                  QStringLiteral("Confirmar")))
        return;
    const EmployeeRecord record = recordFromFields();
    // An oversized picture does not block the save: the rest of the record is stored and the
    // closing message tells that the picture was left out.
    const bool tooLarge = cImagen == kTooLarge;
    switch (m_store.save(record, lagregar, tooLarge ? QByteArray() : cImagen)) {
    case PersonnelStore::SaveResult::CodeTaken:
        msgInfo(QStringLiteral("[Codigo ya se encuentra registrado]"), QStringLiteral(" Aviso "));
        return;
    case PersonnelStore::SaveResult::Failed:
        // CACCION is set by the openers, so the text reads "Error al Agregar registro" or "Error
        // al Editar registro".
        msgStop(QStringLiteral("Error al ") + globals().CACCION + QStringLiteral(" registro "));
        reject();
        return;
    case PersonnelStore::SaveResult::Saved:
        break;
    }
    if (tooLarge)
        msgInfo(lagregar ? QString::fromUtf8("[El registro fue guardado correctamente , pero la imagen debe ser mas "
                                             "pequeña para poder ser guardada]")
                         : QString::fromUtf8("[El registro fue editado correctamente , pero la imagen debe ser mas "
                                             "pequeña para poder ser actualizada]"));
    else
        msgInfo(lagregar ? QStringLiteral("[El registro fue guardado correctamente]")
                         : QStringLiteral("[El registro fue editado correctamente]"),
                QStringLiteral("Aviso"));
    // Set before accept, because the opener reads it once the form has closed. It is not reached
    // on the other ways out, where the false set by the openers remains.
    globals().LOPPENDIENTE = true;
    accept();
}

void Foredicionpersonal::mSalir()
{
    reject();
}

// accept and reject both pass through here, so the connection is closed and the shared row emptied
// whether or not the data was saved. Another edit has to set ADATA anew.
void Foredicionpersonal::done(int result)
{
    m_modulo.mDesconectar();
    globals().ADATA.clear();
    QDialog::done(result);
}

void addEmployee(QWidget *owner, const QString &title, const std::function<void(QDialog &)> &run)
{
    ProgramVariables &g = globals();
    g.CACCION = QStringLiteral("Agregar");
    g.LOPPENDIENTE = false;
    // The form lives on the stack and is destroyed when this function returns, so run has to
    // finish with it before returning, as a modal exec does.
    Foredicionpersonal form(owner);
    // The mode must be set before mCargar, which chooses between a blank form and a stored
    // employee by it.
    form.lagregar = true;
    form.setWindowTitle(title);
    if (form.mCargar())
        run(form);
}

void editEmployee(QWidget *owner, const QVariantList &row, const std::function<void(QDialog &)> &run)
{
    ProgramVariables &g = globals();
    g.CACCION = QStringLiteral("Editar");
    g.LOPPENDIENTE = false;
    // mCargar reads the code from this shared copy, so it has to be in place before loading.
    g.ADATA = row;
    Foredicionpersonal form(owner);
    form.lagregar = false;
    form.cCodperson = row.value(staff::Codigo).toString();
    form.setWindowTitle(QStringLiteral("Edicion de Datos Codigo : ") + form.cCodperson + QStringLiteral(" Nombre :")
                        + row.value(staff::Nombre).toString());
    // On failure the operator has already been told, so run is skipped and the form is simply
    // dropped.
    if (form.mCargar())
        run(form);
}

} // namespace velmor

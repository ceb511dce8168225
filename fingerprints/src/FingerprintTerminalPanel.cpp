/*
 * Lays out the terminal list, the user data and the action buttons that fingerprint forms embed,
 * and keeps them in step with the chosen terminal. The holding form loads the list with
 * loadTerminals(); a choice by mouse, keyboard or code then runs through itemChosen(), which
 * updates the label and the enrol button and emits terminalChosen(). The list texts double as
 * data: the number is read from their first three characters and the family from their end, so
 * terminalItemText() has to keep that format.
 */
#include "FingerprintTerminalPanel.h"

#include "FingerprintPictures.h"
#include "TerminalChoice.h"
#include "ui/MessageService.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QVBoxLayout>

namespace velmor {

namespace {

const QString kEnrolNote = QStringLiteral(
    " Se recomienda enrolar desde un reloj. En caso el usuario no tenga huellas, anule del reloj y luego enrole asi Ud. "
    "podra registrar mas de una huella en el reloj. Es lo mas recomendable y podra trasladarlas a otros relojes. ");
const QString kSendNote = QStringLiteral(
    " Se recomienda enviar las Huellas a los dispositivos, cuando han sido debidamente extraidas y chequeadas al "
    "enrolar para evitar el error, se envian las huellas desde la base de datos.  ");
const QString kExtractNote = QStringLiteral(
    " Se extraeran las huellas de este dispositivo las cuales reemplazaran a las de la base de datos. Debe asegurarse "
    "que las plantillas sean optimas y debidamente chequeadas. Si no hay huellas puede existir un error. ");
// Shared by refreshState(), which shows it, and stateShowsPrints(), which compares the label with
// it.
const QString kHasPrints = QStringLiteral("Tiene Huella(s)");

} // namespace

// The constructor runs no query: the list stays empty until loadTerminals(), and the fingerprint
// state stays blank until refreshState(). The rules passed in decide whether the data fields can
// be edited and whether the list widens to its texts.
FingerprintTerminalPanel::FingerprintTerminalPanel(TCZKEM &zkem, TONDRASIL &tqw, FingerprintStore &store, Rules rules,
                                                   QWidget *parent)
    : QWidget(parent), m_steps(zkem, tqw, store), m_store(store), m_rules(rules)
{
    // The form that holds the panel gives the margins, as a window or as a page of one.
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *equipos = new QGroupBox(QStringLiteral("Selecione Equipo(s)"), this);
    m_terminals = new QListWidget(equipos);
    // Several terminals can be selected at once, while the list still has one current item.
    // chosenNumbers() answers for the selection, currentItemText() for the current item.
    m_terminals->setSelectionMode(QAbstractItemView::MultiSelection);
    QFont courier(QStringLiteral("Courier New"), 8, QFont::Bold);
    // If Courier New is missing, the hint asks for another fixed-width font, so the texts still
    // line up in columns.
    courier.setStyleHint(QFont::Monospace);
    m_terminals->setFont(courier);
    (new QVBoxLayout(equipos))->addWidget(m_terminals);
    grid->addWidget(equipos, 0, 0, 2, 1);

    auto *tipo = new QGroupBox(QStringLiteral("Tipo Usuario"), this);
    auto *tipoLayout = new QFormLayout(tipo);
    m_user = new QRadioButton(QStringLiteral("Usuario "), tipo);
    m_admin = new QRadioButton(QStringLiteral("Administrador Reloj"), tipo);
    m_user->setChecked(true);
    m_password = new QLineEdit(tipo);
    m_password->setMaxLength(6);
    // Accepts digits only, up to six, and also an empty field.
    m_password->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), m_password));
    m_password->setEchoMode(QLineEdit::Password);
    m_enabled = new QCheckBox(QStringLiteral("Habilitado"), tipo);
    tipoLayout->addRow(m_user);
    tipoLayout->addRow(m_admin);
    tipoLayout->addRow(QStringLiteral("Clave "), m_password);
    tipoLayout->addRow(m_enabled);
    grid->addWidget(tipo, 0, 1);

    auto *datos = new QGroupBox(QStringLiteral("Datos Reloj"), this);
    auto *datosLayout = new QFormLayout(datos);
    m_id = new QLineEdit(datos);
    m_card = new QLineEdit(datos);
    m_name = new QLineEdit(datos);
    for (QLineEdit *e : {m_id, m_card, m_name})
        e->setReadOnly(m_rules.readOnlyData);
    datosLayout->addRow(QStringLiteral("Codigo /Id"), m_id);
    datosLayout->addRow(QStringLiteral("Numero Tarjeta Prox"), m_card);
    datosLayout->addRow(QStringLiteral("Nombre/Dni"), m_name);
    grid->addWidget(datos, 1, 1);

    auto *opciones = new QGroupBox(QStringLiteral("Opciones"), this);
    m_options = opciones;
    auto *opcionesLayout = new QVBoxLayout(opciones);
    m_selected = new QLabel(QStringLiteral("Reloj Seleccionado: "), opciones);
    m_enrol = new QPushButton(QStringLiteral("Enrolar Huella y Usuario"), opciones);
    m_send = new QPushButton(QStringLiteral("Enviar Usuario a Reloj(es)"), opciones);
    m_extract = new QPushButton(QStringLiteral("Extraer Huella(s)"), opciones);
    opcionesLayout->addWidget(m_selected);
    for (QPushButton *b : {m_enrol, m_send, m_extract}) {
        opcionesLayout->addWidget(b);
        // Lets eventFilter() see the pointer enter the button and show the matching note.
        b->installEventFilter(this);
    }
    grid->addWidget(opciones, 0, 2, 2, 1);

    m_process = new QLabel(QStringLiteral("Sin Ningun Proceso"), this);
    m_state = new QLabel(this);
    m_statePicture = new QLabel(this);
    auto *stateRow = new QHBoxLayout;
    stateRow->addWidget(m_statePicture);
    stateRow->addWidget(m_state, 1);
    grid->addWidget(m_process, 2, 0);
    grid->addLayout(stateRow, 2, 1);
    auto *precauciones = new QGroupBox(QStringLiteral("Precauciones"), this);
    m_notes = new QPlainTextEdit(precauciones);
    m_notes->setReadOnly(true);
    m_notes->setPlainText(QStringLiteral("Notas sobre el enrolamiento y extraccion de huellas"));
    (new QVBoxLayout(precauciones))->addWidget(m_notes);
    grid->addWidget(precauciones, 3, 0, 1, 3);

    // Both signals are needed: the first covers moves by keyboard or code, the second a click on
    // the item that is already current. A click on another item raises both, so terminalChosen()
    // can arrive twice for the same terminal and its receivers must cope with that.
    connect(m_terminals, &QListWidget::currentItemChanged, this, [this] { itemChosen(); });
    connect(m_terminals, &QListWidget::itemClicked, this, [this] { itemChosen(); });
}

void FingerprintTerminalPanel::addOption(QPushButton *button)
{
    // The button moves into the options group, which then owns it, and follows the extract button
    // in the tab order.
    button->setParent(m_options);
    m_options->layout()->addWidget(button);
    QWidget::setTabOrder(m_extract, button);
}

bool FingerprintTerminalPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Only the entering pointer matters; the note then stays until another of the three buttons is
    // entered. Buttons added through addOption() get no filter and leave the note as it is.
    if (event->type() == QEvent::Enter) {
        if (watched == m_enrol)
            m_notes->setPlainText(kEnrolNote);
        else if (watched == m_send)
            m_notes->setPlainText(kSendNote);
        else if (watched == m_extract)
            m_notes->setPlainText(kExtractNote);
    }
    // The event is passed on, so the buttons keep their normal hover behaviour.
    return QWidget::eventFilter(watched, event);
}

bool FingerprintTerminalPanel::loadTerminals()
{
    const auto rows = m_store.terminals();
    // Leaves before the list is cleared, so a failed query keeps the terminals shown so far.
    if (!rows)
        return false;
    m_terminals->clear();
    for (const FingerTerminal &r : *rows)
        m_terminals->addItem(terminalItemText(r));
    // Room for the widest text, the frame on both sides and a vertical scroll bar, so that no item
    // is cut off when the bar appears.
    if (m_rules.widenList)
        m_terminals->setMinimumWidth(m_terminals->sizeHintForColumn(0) + 2 * m_terminals->frameWidth() +
                                     m_terminals->verticalScrollBar()->sizeHint().width());
    return true;
}

bool FingerprintTerminalPanel::refreshState(const QString &code)
{
    const auto n = m_store.fingerprintCount(code);
    // On a failed count the user is told and the old state stays on screen; false tells the caller
    // not to rely on it.
    if (!n) {
        msgStop(QStringLiteral("Error al consultar huellas"), QStringLiteral("Importante"));
        return false;
    }
    const bool has = *n > 0;
    m_state->setText(has ? kHasPrints : QStringLiteral("No tiene Huella(s)"));
    m_statePicture->setPixmap(
        fingerprintPicture(has ? QStringLiteral("huellacheck") : QStringLiteral("huellacancel"), QSize(40, 40)));
    return true;
}

// Answers from the label and not from the database, so it is only as fresh as the last successful
// refreshState(), and false before the first one.
bool FingerprintTerminalPanel::stateShowsPrints() const
{
    return m_state->text() == kHasPrints;
}

void FingerprintTerminalPanel::chooseTerminals(const QList<int> &numbers)
{
    selectTerminals(m_terminals, numbers);
    // Called directly because selecting items need not change the current one, and then no signal
    // would bring the label and the button up to date.
    itemChosen();
}

void FingerprintTerminalPanel::itemChosen()
{
    const QString text = currentItemText();
    // Without a current item the previous label and button state stay, and nothing is emitted.
    if (text.isEmpty())
        return;
    m_selected->setText(QStringLiteral("Reloj Seleccionado: ") + text);
    // Terminals of the QN family offer no enrolment from here, so the button is hidden for them
    // and comes back for the others.
    m_enrol->setVisible(!text.endsWith(QLatin1String("QN")));
    // A text that starts with "007" gives terminal 7.
    emit terminalChosen(text.left(3).toInt());
}

QString FingerprintTerminalPanel::currentItemText() const
{
    return currentTerminalText(m_terminals);
}

QList<int> FingerprintTerminalPanel::chosenNumbers() const
{
    return selectedTerminalNumbers(m_terminals);
}

// Finds the list text of a terminal by its number; the result is a null string when the number is
// not listed, and the last match counts if it appears twice.
QString FingerprintTerminalPanel::itemText(int number) const
{
    QString item;
    for (int i = 0; i < m_terminals->count(); ++i)
        if (m_terminals->item(i)->text().left(3).toInt() == number)
            item = m_terminals->item(i)->text();
    return item;
}

void FingerprintTerminalPanel::showTerminalUser(const ExtractResult &result)
{
    // Clearing takes precedence over any user in the result. With neither, the fields keep what
    // they show.
    if (result.clearFields) {
        m_id->clear();
        m_card->clear();
        m_name->clear();
        return;
    }
    if (!result.user)
        return;
    m_id->setText(result.user->id);
    m_name->setText(result.user->name);
    // An empty card number does not wipe the one on display, unlike the code and the name, which
    // are overwritten in any case.
    if (!result.user->card.isEmpty())
        m_card->setText(result.user->card);
    m_admin->setChecked(result.user->administrator);
    // Both buttons are set because an exclusive group ignores the unchecking of its checked
    // button: going from administrator to user takes effect only when m_user is checked here.
    m_user->setChecked(!result.user->administrator);
}

void FingerprintTerminalPanel::setProcess(const QString &text)
{
    m_process->setText(text);
}

} // namespace velmor

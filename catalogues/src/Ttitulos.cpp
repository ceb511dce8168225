/*
 * Shows the picture used as report header and lets the operator store another one through
 * ReportHeaderStore. The constructor also builds a layout preview of four texts and a logo, whose
 * controls stay hidden; a change in them runs ftest, which places the preview anew from their
 * present state. fcargar picks a file, and fcargarArchivo shows it and stores it after a
 * confirmation. fver goes the other way: it loads the stored logo, writes it to a file and shows
 * that file.
 */
#include "Ttitulos.h"

#include "FileWrite.h"

#include "header/ReportHeaderSettings.h"
#include "header/ReportHeaderStore.h"
#include "ui/MessageService.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace velmor {

namespace {
// Width in characters of a header text; FEVALUATEXTO cuts or pads to exactly this.
constexpr int kTextWidth = 70;
const char *const kGroups[5] = {"Posicion Texto1", "Posicion Texto2", "Posicion Texto3", "Posicion Texto 4",
                                "Posicion Logo"};
// Text 1 left, text 2 centre, text 3 right, text 4 centre, logo left.
constexpr HeaderPosition kDefaults[5] = {HeaderPosition::Left, HeaderPosition::Centre, HeaderPosition::Right,
                                         HeaderPosition::Centre, HeaderPosition::Left};

// The file "Ver" writes the stored logo to: the form's own, in the program folder, never
// the picture the operator chose for the header.
const char *const kShownLogoFile = "Encablogo.jpg";
} // namespace

// Returns the text as a line of exactly kTextWidth characters, placed by spaces. Longer text loses
// its end first, so the padding below cannot be negative. Centred "ABC" gets (70 - 3) / 2 = 33
// spaces before it and 34 after: when the spaces are odd in number, the extra one goes to the
// right.
QString FEVALUATEXTO(const QString &text, HeaderPosition position)
{
    const QString t = text.left(kTextWidth);
    switch (position) {
    case HeaderPosition::Left:
        return t.leftJustified(kTextWidth, QLatin1Char(' '));
    case HeaderPosition::Right:
        return t.rightJustified(kTextWidth, QLatin1Char(' '));
    case HeaderPosition::Centre:
        break;
    }
    const int left = (kTextWidth - t.size()) / 2;
    return (QString(left, QLatin1Char(' ')) + t).leftJustified(kTextWidth, QLatin1Char(' '));
}

// Left edge in pixels of a text label in the preview area. A label is 180 wide, so at the right
// position it ends at 530.
int textPreviewX(HeaderPosition position)
{
    return position == HeaderPosition::Left ? 5 : position == HeaderPosition::Centre ? 190 : 350;
}

// Left edge in pixels of the logo panel. It is 90 wide, so the right position ends at 680, inside
// the preview's 700.
int logoPreviewX(HeaderPosition position)
{
    return position == HeaderPosition::Left ? 20 : position == HeaderPosition::Centre ? 305 : 590;
}

Ttitulos::Ttitulos(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Ttitulos"));
    setWindowTitle(QStringLiteral("\"Encabezado General \""));
    auto *layout = new QVBoxLayout(this);

    // The layout preview and its controls, kept hidden.
    auto *hidden = new QWidget(this);
    auto *hiddenLayout = new QGridLayout(hidden);
    for (int g = 0; g < 5; ++g) {
        auto *box = new QGroupBox(QString::fromLatin1(kGroups[g]), hidden);
        auto *boxLayout = new QHBoxLayout(box);
        posiciones[g] = new QButtonGroup(box);
        const char *names[3] = {"Izquierda", "Centro", "Derecha"};
        for (int p = 0; p < 3; ++p) {
            auto *radio = new QRadioButton(QString::fromLatin1(names[p]), box);
            // The ids 0, 1 and 2 mean left, centre and right. position() reads them back, and the
            // default below casts a HeaderPosition to such an id, so the order of the names must
            // not change alone.
            posiciones[g]->addButton(radio, p);
            boxLayout->addWidget(radio);
        }
        posiciones[g]->button(int(kDefaults[g]))->setChecked(true);
        // idClicked comes from the operator's clicks and not from setChecked. ftest therefore does
        // not run while the labels and the logo panel it uses are still to be created.
        connect(posiciones[g], &QButtonGroup::idClicked, this, &Ttitulos::ftest);
        if (g == 4) {
            mostrar = new QCheckBox(QStringLiteral("Mostrar"), box);
            connect(mostrar, &QCheckBox::toggled, this, &Ttitulos::ftest);
            boxLayout->addWidget(mostrar);
        }
        hiddenLayout->addWidget(box, g, 0);
    }
    for (int t = 0; t < 4; ++t) {
        hiddenLayout->addWidget(new QLabel(QStringLiteral("Texto"), hidden), t, 1);
        textos[t] = new QLineEdit(hidden);
        connect(textos[t], &QLineEdit::textChanged, this, &Ttitulos::ftest);
        hiddenLayout->addWidget(textos[t], t, 2);
    }
    hiddenLayout->addWidget(new QPushButton(QStringLiteral("Guardar"), hidden), 4, 2);
    auto *previewArea = new QWidget(hidden);
    previewArea->setMinimumSize(700, 120);
    for (int t = 0; t < 4; ++t) {
        preview[t] = new QLabel(previewArea);
        preview[t]->setGeometry(5, 10 + 20 * t, 180, 18);
    }
    logoPanel = new QFrame(previewArea);
    logoPanel->setObjectName(QStringLiteral("Su Logotipo"));
    logoPanel->setGeometry(20, 10, 90, 80);
    new QLabel(QStringLiteral("Su Logotipo"), logoPanel);
    hiddenLayout->addWidget(previewArea, 5, 0, 1, 3);
    hidden->hide();
    layout->addWidget(hidden);

    picture = new QLabel(this);
    picture->setMinimumSize(320, 200);
    picture->setFrameShape(QFrame::Box);
    picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture, 1);
    auto *buttons = new QHBoxLayout;
    ver = new QPushButton(QStringLiteral("Ver"), this);
    cargar = new QPushButton(QStringLiteral("Cargar Imagen"), this);
    connect(ver, &QPushButton::clicked, this, &Ttitulos::fver);
    connect(cargar, &QPushButton::clicked, this, &Ttitulos::fcargar);
    buttons->addWidget(ver);
    buttons->addWidget(cargar);
    layout->addLayout(buttons);
    statusBar = new QStatusBar(this);
    statusBar->showMessage(QStringLiteral("Configuracion de Cabecera"));
    layout->addWidget(statusBar);

    // The first placing waits until here because ftest reads every preview control.
    ftest();
    fconectar();
}

bool Ttitulos::fconectar()
{
    return oSqlTitulo.fCheckConexion();
}

// Position chosen in a group, 0 to 3 for the texts and 4 for the logo. With no button checked the
// id is -1, which counts as left.
HeaderPosition Ttitulos::position(int group) const
{
    const int id = posiciones[group]->checkedId();
    return id == 1 ? HeaderPosition::Centre : id == 2 ? HeaderPosition::Right : HeaderPosition::Left;
}

// Works everything out again from the controls, so it can be called in any order and any number of
// times. Labels and logo move sideways and keep their height.
void Ttitulos::ftest()
{
    for (int t = 0; t < 4; ++t) {
        const HeaderPosition p = position(t);
        preview[t]->setText(FEVALUATEXTO(textos[t]->text(), p));
        preview[t]->move(textPreviewX(p), preview[t]->y());
        preview[t]->setAlignment(p == HeaderPosition::Left    ? Qt::AlignLeft
                                 : p == HeaderPosition::Right ? Qt::AlignRight
                                                              : Qt::AlignHCenter);
    }
    logoPanel->move(logoPreviewX(position(4)), logoPanel->y());
    logoPanel->setVisible(mostrar->isChecked());
}

// Fits the picture into the label's present size without distorting it: 400 by 400 in a label of
// 320 by 200 becomes 200 by 200. A file that cannot be read as an image empties the label.
void Ttitulos::showPicture(const QString &path)
{
    const QPixmap pixmap(path);
    picture->setPixmap(pixmap.isNull() ? QPixmap()
                                       : pixmap.scaled(picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void Ttitulos::fcargar()
{
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                      QStringLiteral("Imagenes (*.jpg *.jpeg *.bmp *.png *.gif)"));
    // A cancelled dialog gives an empty path, and nothing changes.
    if (!path.isEmpty())
        fcargarArchivo(path);
}

// Shows the picture before asking, so the operator sees what he is about to store; after a No it
// stays on screen and nothing is saved. Returns true when the store accepted it.
bool Ttitulos::fcargarArchivo(const QString &path)
{
    showPicture(path);
    if (!msgYesNo(QStringLiteral("Desea Almacenar como Encabezado  ") + QFileInfo(path).fileName(),
                  QStringLiteral("Confirme ")))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        msgStop(QStringLiteral("Error al leer la imagen ") + QFileInfo(path).fileName());
        return false;
    }
    reports::ReportHeaderStore store(oSqlTitulo);
    // The file's bytes are stored as they are; the scaling done for the screen does not touch
    // them.
    return store.saveLogo(file.readAll());
}

// Returns false, leaving the displayed picture as it was, when there is no logo to load or the
// file cannot be written. The second case is also reported.
bool Ttitulos::fver()
{
    reports::ReportHeaderStore store(oSqlTitulo);
    const auto logo = store.loadLogo();
    if (!logo)
        return false;
    // The whole picture is written: a cut picture would not show.
    const QString file = QString::fromLatin1(kShownLogoFile);
    QString why;
    if (!writeFileWhole(file, *logo, &why)) {
        msgStop(fileWriteFailure(file, why));
        return false;
    }
    // Read back from the file by the same path as a chosen picture. Qt looks at the contents too,
    // so a PNG logo shows under this .jpg name.
    showPicture(file);
    return true;
}

} // namespace velmor

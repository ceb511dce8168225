#pragma once
// "Encabezado General ": the logo of the report header, kept in row '01' of ztitulo. "Cargar
// Imagen" stores a picture file, "Ver" writes the stored picture to the logo file and
// shows it. The layout preview of the header texts and the logo is built but hidden.

#include "db/TModulo.h"

#include <QDialog>
#include <QString>

#include <array>

class QButtonGroup;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace velmor {

enum class HeaderPosition { Left, Centre, Right };

// A header text padded to 70 characters for its position: blanks on the right, on both
// sides or on the left.
QString FEVALUATEXTO(const QString &text, HeaderPosition position);
// Where the preview places a text label (x 5, 190 or 350) and the logo panel (x 20, 305
// or 590).
int textPreviewX(HeaderPosition position);
int logoPreviewX(HeaderPosition position);

class Ttitulos : public QDialog {
    Q_OBJECT
public:
    explicit Ttitulos(QWidget *owner = nullptr);

    bool fconectar();
    // Chooses a picture file and stores it (fcargarArchivo).
    void fcargar();
    // Shows the picture file and, when the operator agrees, stores it as the logo.
    bool fcargarArchivo(const QString &path);
    // Writes the stored logo to the logo file and shows it; false without a stored logo.
    bool fver();
    // Lays the hidden preview out from the position controls and texts.
    void ftest();

    TModulo oSqlTitulo;

    // Controls, for tests.
    QPushButton *ver = nullptr;
    QPushButton *cargar = nullptr;
    QLabel *picture = nullptr;
    QStatusBar *statusBar = nullptr;
    std::array<QLineEdit *, 4> textos{};
    std::array<QButtonGroup *, 5> posiciones{}; // texts 1-4, the logo
    std::array<QLabel *, 4> preview{};
    QCheckBox *mostrar = nullptr;
    QFrame *logoPanel = nullptr;

    HeaderPosition position(int group) const;

private:
    void showPicture(const QString &path);
};

} // namespace velmor

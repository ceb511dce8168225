#pragma once
// One processed day: a row of `bpdata`, its 145 columns in table order.

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>

namespace velmor {

// clang-format off
#define VELMOR_BPDATA_COLUMNS(X) \
    X(codigo) X(dni) X(nombre) X(dia) X(fecha) X(ho) X(entrada) \
    X(marca1) X(marca2) X(marca3) X(marca4) X(marca5) X(marca6) X(marca7) X(marca8) X(marca9) X(marca10) \
    X(marca11) X(marca12) X(marca13) X(marca14) X(marca15) X(marca16) X(marca17) X(marca18) X(marca19) X(marca20) \
    X(ing1) X(ing2) X(ing3) X(sal1) X(sal2) X(sal3) X(tar1) X(tar2) X(tar3) X(sala1) X(sala2) X(sala3) \
    X(marcae) X(salida) X(tardanza) X(demora) X(antes) X(horas) X(estado) X(diasextra) X(horasextra) X(horalab) \
    X(hed25) X(hed35) X(hed100) X(hend25) X(hend35) X(hen100) \
    X(codesc1) X(codesc2) X(codesc3) X(codsec1) X(codsec2) X(codsec3) X(codmat1) X(codmat2) X(codmat3) \
    X(descanso) X(feriado) X(descmedi) X(vacacion) X(falta) X(permiso) X(natalidad) X(suspension) X(persingoc) \
    X(remunerab) X(comision) X(laborado) X(observaci) X(empresa) X(grupo) X(bploficial) X(tft) X(tet) X(zfnumero) \
    X(tmae) X(tmds) X(gestionesp) X(horpersg) X(horpercg) X(horperco) \
    X(ing4) X(ing5) X(ing6) X(ing7) X(ing8) X(sal4) X(sal5) X(sal6) X(sal7) X(sal8) \
    X(tar4) X(tar5) X(tar6) X(tar7) X(tar8) X(sala4) X(sala5) X(sala6) X(sala7) X(sala8) \
    X(codesc4) X(codesc5) X(codesc6) X(codesc7) X(codesc8) X(codsec4) X(codsec5) X(codsec6) X(codsec7) X(codsec8) \
    X(codmat4) X(codmat5) X(codmat6) X(codmat7) X(codmat8) \
    X(shora) X(sdia) X(smes) X(stot) X(sdes) X(trefrigerio) X(limhorextr) X(mantesentrada) X(horanoct) X(calculohe) \
    X(sueldot) X(comseguro) \
    X(codcic1) X(codcic2) X(codcic3) X(codcic4) X(codcic5) X(codcic6) X(codcic7) X(codcic8) X(tipotrab)
// clang-format on

namespace bp {
#define VELMOR_COLUMN_ENUM(name) name,
enum Column : int { VELMOR_BPDATA_COLUMNS(VELMOR_COLUMN_ENUM) ColumnCount };
#undef VELMOR_COLUMN_ENUM

// Column n of a numbered family: marca(3) is marca3 (n from 1).
Column marca(int n);
Column ing(int n);
Column sal(int n);
Column tar(int n);
Column sala(int n);
Column codesc(int n);
Column codcic(int n);
Column codmat(int n);
Column codsec(int n);
} // namespace bp

// The column names of `bpdata` in table order.
const QStringList &bpdataColumns();
// Columns written as numbers: the pay columns with four decimals, `comseguro` whole.
bool isNumberColumn(bp::Column c);

struct DayRow {
    QDate day;
    // Every value as text; numbers in plain notation. A null text is a value the
    // evaluation left unset (written as one blank).
    std::array<QString, bp::ColumnCount> v;

    QString &operator[](bp::Column c) { return v[c]; }
    const QString &operator[](bp::Column c) const { return v[c]; }
    bool is(bp::Column c, const char *value) const { return v[c] == QLatin1String(value); }
};

} // namespace velmor

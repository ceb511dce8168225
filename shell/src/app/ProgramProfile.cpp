/*
 * Keeps one profile for the whole process, built from a program kind and replaced as a whole by
 * setCurrentProgram. Readers get a reference to that same object, so a later change of kind shows
 * through references taken earlier.
 */
#include "ProgramProfile.h"

namespace velmor {

namespace {
const QString kFailedLong = QStringLiteral(
    "No se pudo guardar correctamente la configuracion\r\n"
    "Revise las conexiones puede haber algun parametro incorrecto\r\n"
    "La proxima vez que se carge la aplicacion no se podra cargar la data correctamente");
const QString kFailedShort = QStringLiteral(
    "No se pudo guardar correctamente la configuracion\r\n"
    "Revise las conexiones puede haber algun parametro incorrecto");

// Built at the first call and the main program's until setCurrentProgram assigns another, so a
// different program must set its kind before a service reads the profile.
ProgramProfile &current()
{
    static ProgramProfile profile = ProgramProfile::forKind(ProgramKind::Main);
    return profile;
}
} // namespace

ProgramProfile ProgramProfile::forKind(ProgramKind kind)
{
    ProgramProfile p;
    p.kind = kind;
    const bool main = kind == ProgramKind::Main;
    // Support belongs to neither side: it gets "RuskelError.log" and width 255 like the terminal
    // programs, but needs rows and the long failure text like the main one.
    const bool terminalSide = kind == ProgramKind::Controller || kind == ProgramKind::Agent;
    p.errorTableName = main ? QStringLiteral("velmorerr.log") : QStringLiteral("RuskelError.log");
    p.errorDescriptionWidth = main ? 1500 : 255;
    p.queryDataNeedsRows = !terminalSide;
    p.startPort = kind == ProgramKind::Support ? 3307 : 3306;
    p.offersHelp = main;
    p.connectionSavedText = terminalSide ? QStringLiteral("Se guardo correctamente la configuracion , gracias ")
                                         : QStringLiteral("Se guardo correctamente la configuracion, gracias");
    p.connectionFailedText = terminalSide ? kFailedShort : kFailedLong;
    return p;
}

const ProgramProfile &currentProgram()
{
    return current();
}

void setCurrentProgram(ProgramKind kind)
{
    current() = ProgramProfile::forKind(kind);
}

} // namespace velmor

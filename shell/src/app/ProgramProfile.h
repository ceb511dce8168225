#pragma once
// The few ways the programs of the system differ in their shared services: the name and
// width of the error table, what QueryDATA reports, the port the database object starts
// with, and whether an operator is there to answer boxes.

#include <QString>

namespace velmor {

enum class ProgramKind { Main, Controller, Agent, Support };

struct ProgramProfile {
    ProgramKind kind = ProgramKind::Main;
    QString errorTableName;       // "velmorerr.log" or "RuskelError.log"
    int errorDescriptionWidth;    // 1500 or 255
    bool queryDataNeedsRows;      // QueryDATA true only when rows were affected
    int startPort;                // replaced by the connection file's port at every connect
    bool offersHelp;              // the connection form shows "Ayuda"
    QString connectionSavedText;  // connection form, after a good test
    QString connectionFailedText; // connection form, after a failed test

    static ProgramProfile forKind(ProgramKind kind);
};

const ProgramProfile &currentProgram();
void setCurrentProgram(ProgramKind kind);

} // namespace velmor

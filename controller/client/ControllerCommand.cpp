/*
 * Turns a ControllerBlock into the controller's command-line argument and back.
 * buildControllerArgument flattens the block with lines(), checks it and puts the encoded text
 * behind the verb; parseControllerArgument cuts the verb off, decodes the rest and refills the
 * block through fromLines. Fields are known by position alone, so lines(), fromLines and the names
 * in lineName must keep the same order.
 */
#include "ControllerCommand.h"

#include "app/ProgramVariables.h"

#include "security/Scramble.h"

namespace velmor {

namespace {
const QString kLineBreak = QStringLiteral("\r\n");

// The index counts from 0 and is not checked; it must stay below kBlockLineCount.
QString lineName(int index)
{
    static const char *names[kBlockLineCount] = {"version", "titulo 1", "titulo 2", "titulo 3", "fondo",
                                                 "texto",   "serie",    "numero",   "IP",       "nombre",
                                                 "operador", "nivel"};
    return QString::fromLatin1(names[index]);
}
} // namespace

QStringList ControllerBlock::lines() const
{
    QStringList out{version, title1, title2, title3, background, shortText, family, number, ip, name, operatorCode};
    // Gives 11 lines without an access level and 12 with one. Being last, it can be left out
    // without shifting the others.
    if (!accessLevel.isEmpty())
        out << accessLevel;
    return out;
}

int controllerAccessLevel(const QString &line)
{
    // " 3 " gives 3; "0", "6", "abc" and an empty line give 1.
    bool ok = false;
    const int level = line.trimmed().toInt(&ok);
    return ok && level >= 1 && level <= 5 ? level : 1;
}

ControllerBlock ControllerBlock::fromLines(const QStringList &lines)
{
    // Lines that were not sent become empty strings, so a block of 11 lines is accepted and its
    // empty access level later counts as 1.
    const auto at = [&lines](int i) { return i < lines.size() ? lines[i] : QString(); };
    ControllerBlock b;
    b.version = at(0);
    b.title1 = at(1);
    b.title2 = at(2);
    b.title3 = at(3);
    b.background = at(4);
    b.shortText = at(5);
    b.family = at(6);
    b.number = at(7);
    b.ip = at(8);
    b.name = at(9);
    b.operatorCode = at(10);
    b.accessLevel = at(11);
    return b;
}

std::optional<QString> buildControllerArgument(const QString &verb, const ControllerBlock &block, QString *why)
{
    const QStringList lines = block.lines();
    // Stops at the first line that does not fit. The message counts lines from 1, hence i + 1.
    for (int i = 0; i < lines.size(); ++i) {
        QString problem;
        if (lines[i].contains('\r') || lines[i].contains('\n'))
            problem = QStringLiteral("contiene saltos de linea");
        else if (lines[i].size() > kBlockLineWidth)
            problem = QStringLiteral("tiene mas de %1 caracteres").arg(kBlockLineWidth);
        if (!problem.isEmpty()) {
            if (why)
                *why = QStringLiteral("No se puede ejecutar el controlador de equipos:\r\n"
                                      "la linea %1 (%2) de los parametros %3")
                           .arg(i + 1)
                           .arg(lineName(i), problem);
            return std::nullopt;
        }
    }
    return verb + ENCRY(lines.join(kLineBreak));
}

ControllerRequest parseControllerArgument(const QString &argument)
{
    const QString trimmed = argument.trimmed();
    ControllerRequest request;
    request.verb = trimmed.left(4).toUpper();
    QString text = DECRY(trimmed.mid(4));
    // Only blanks at the very end go; those at the end of inner lines stay.
    while (text.endsWith(' '))
        text.chop(1);
    request.block = ControllerBlock::fromLines(text.isEmpty() ? QStringList() : text.split(kLineBreak));
    return request;
}

ControllerBlock ControllerBlock::ofProgram()
{
    const ProgramVariables &g = globals();
    ControllerBlock b;
    b.version = g.CVERSION;
    b.title1 = g.CDESTITULO1;
    b.title2 = g.CDESTITULO2;
    b.title3 = g.CDESTITULO3;
    b.background = g.CFONDOVELMOR;
    return b;
}

} // namespace velmor

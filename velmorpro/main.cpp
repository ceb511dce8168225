// velmorpro: the main program of the attendance system. Each subsystem registers the forms
// its menu items open; an item whose form nobody registered stays disabled.

#include "ProgramForms.h"
#include "mainwindow/VelmorProgram.h"

int main(int argc, char **argv)
{
    return velmor::MAIN(argc, argv, velmor::registerProgramForms);
}

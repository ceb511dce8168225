// velmorpro: the main program of the attendance system.

#include "mainwindow/FormOpeners.h"
#include "mainwindow/VelmorProgram.h"

namespace {
// The forms of the other subsystems, one line each as they are built, for example
//     velmor::registerForm<Tempresa>("Tempresa");
// The schema check ("factualizardatos") also serves the sign-in's offer for an empty
// database; the report engine's preview is registered with velmor::setIntroReportHook.
void registerForms()
{
}
} // namespace

int main(int argc, char **argv)
{
    return velmor::MAIN(argc, argv, registerForms);
}

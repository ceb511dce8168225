#include "SchoolForms.h"

#include "TFrmCatalogo.h"
#include "TFrmCiclo.h"
#include "ThsPerson.h"
#include "frmManLectivo.h"
#include "mainwindow/FormOpeners.h"

namespace velmor {

void registerSchoolForms()
{
    registerForm<school::TFrmMateria>("TFrmMateria");
    registerForm<school::TFrmSeccion>("TFrmSeccion");
    registerForm<school::TFrmEscuela>("TFrmEscuela");
    registerForm<school::TFrmCiclo>("TFrmCiclo");
    registerForm<school::ThsPerson>("ThsPerson");
    // Opened by no menu item or button; registered so that an opener can reach it.
    registerForm<school::frmManLectivo>("frmManLectivo");
}

} // namespace velmor

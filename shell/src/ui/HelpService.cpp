/*
 * Keeps one shared help service pointer, null until set, never deleted here.
 */
#include "HelpService.h"

namespace velmor {

namespace {
HelpService *g_help = nullptr;
}

HelpService *help()
{
    return g_help;
}

void setHelpService(HelpService *service)
{
    g_help = service;
}

} // namespace velmor

/*
 * Keeps the callbacks and paths that the whole process shares in one object behind one mutex.
 * Setters store under the lock; the run functions copy a callback with its context under the lock
 * and call it after release. Path getters fall back to defaults when nothing was set.
 */
#include "vemlink/LinkHooks.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace vemlink {

namespace {

struct Hooks {
    std::mutex lock;
    PumpHook pump = nullptr;
    void *pumpContext = nullptr;
    CommDialogHook dialog = nullptr;
    void *dialogContext = nullptr;
    std::string portProfile;
    std::string sysfs;
};

Hooks &hooks()
{
    // Created on first use, which C++ makes thread-safe.
    static Hooks instance;
    return instance;
}

} // namespace

void setPumpHook(PumpHook hook, void *context)
{
    std::lock_guard guard(hooks().lock);
    hooks().pump = hook;
    hooks().pumpContext = context;
}

void runPumpHook()
{
    PumpHook hook;
    void *context;
    {
        std::lock_guard guard(hooks().lock);
        hook = hooks().pump;
        context = hooks().pumpContext;
    }
    // Called without the lock, which is not recursive, so the callback may itself set hooks. A
    // hook replaced meanwhile can still run once with its old context.
    if (hook)
        hook(context);
}

void setCommDialogHook(CommDialogHook hook, void *context)
{
    std::lock_guard guard(hooks().lock);
    hooks().dialog = hook;
    hooks().dialogContext = context;
}

bool runCommDialog(CommSettings &settings)
{
    CommDialogHook hook;
    void *context;
    {
        std::lock_guard guard(hooks().lock);
        hook = hooks().dialog;
        context = hooks().dialogContext;
    }
    // Without a hook the answer is false and `settings` stays as it was.
    return hook && hook(settings, context);
}

void setPortProfilePath(const std::string &path)
{
    std::lock_guard guard(hooks().lock);
    hooks().portProfile = path;
}

std::string portProfilePath()
{
    {
        std::lock_guard guard(hooks().lock);
        // An empty path counts as unset, here and for the environment variables below.
        if (!hooks().portProfile.empty())
            return hooks().portProfile;
    }
    if (const char *env = std::getenv("VEMLINK_PORTS"); env && *env)
        return env;
    if (const char *config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return std::string(config) + "/velmor/ports.ini";
    const char *home = std::getenv("HOME");
    // Without HOME the path is relative to the current directory.
    return std::string(home && *home ? home : ".") + "/.config/velmor/ports.ini";
}

void setSysfsRoot(const std::string &path)
{
    std::lock_guard guard(hooks().lock);
    hooks().sysfs = path;
}

std::string sysfsRoot()
{
    std::lock_guard guard(hooks().lock);
    return hooks().sysfs.empty() ? std::string("/sys") : hooks().sysfs;
}

} // namespace vemlink

#include "LinkTransport.h"

namespace vemlink {

void reportProgress(const LinkProgress *progress, int percent)
{
    if (progress && progress->report)
        progress->report(progress->context, kProgressMessage, percent);
}

} // namespace vemlink

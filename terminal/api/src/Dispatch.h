#pragma once
// How an export finds its device object: a connected handle, else nothing (result 0);
// the file loaders and two log readers fall back to the default device object. Waiting
// USB device events are acted on first.

#include "HandleTable.h"
#include "ondrasil/OndrasilTuning.h"
#include "ondrasil/ondrasil.h"

#include <new>

namespace ondrasil {

template <typename F>
std::int32_t onConnected(std::int32_t handle, F &&f)
{
    dispatchUsbEvents();
    QWDevice *device = handles().connected(handle);
    if (!device)
        return QW_NOT_CONNECTED;
    try {
        return f(*device);
    } catch (const std::bad_alloc &) {
        return device->finish(QW_ERR_MEMORY);
    } catch (...) {
        return device->finish(QW_ERR_LINK);
    }
}

template <typename F>
std::int32_t onConnectedOrDefault(std::int32_t handle, F &&f)
{
    dispatchUsbEvents();
    QWDevice *device = handles().connected(handle);
    QWDevice &target = device ? *device : handles().defaultDevice();
    try {
        return f(target);
    } catch (const std::bad_alloc &) {
        return target.finish(QW_ERR_MEMORY);
    } catch (...) {
        return target.finish(QW_ERR_LINK);
    }
}

} // namespace ondrasil

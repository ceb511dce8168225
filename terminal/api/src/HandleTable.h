#pragma once
// The handle table: slots of device objects, handed out as small positive integers.
// Slot 0 is never used; a slot is free (0), connected (1) or allocated (2: a device
// object without a link, reused by the next connect).

#include "QWDevice.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ondrasil {

enum SlotState : std::int32_t { kSlotFree = 0, kSlotConnected = 1, kSlotAllocated = 2 };

class HandleTable {
public:
    // A slot for a connect (its device object exists and it is in state 2); 0 when no
    // memory can be had.
    std::int32_t takeSlot();
    QWDevice *device(std::int32_t handle) const;
    // The device object of a connected handle, else null.
    QWDevice *connected(std::int32_t handle) const;
    std::int32_t state(std::int32_t handle) const;
    void setState(std::int32_t handle, std::int32_t state);
    std::size_t size() const { return m_slots.size(); }

    // The device object that serves the USB-stick file functions and the two log
    // readers when their handle is not connected.
    QWDevice &defaultDevice() { return m_default; }
    std::int32_t usbHandle = -1;

private:
    struct Slot {
        std::int32_t state = kSlotFree;
        std::unique_ptr<QWDevice> device;
    };
    std::vector<Slot> m_slots;
    QWDevice m_default;
};

HandleTable &handles();

} // namespace ondrasil

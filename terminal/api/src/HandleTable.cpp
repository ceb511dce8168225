/*
 * Keeps the one process-wide table that maps small integer handles to device objects. takeSlot
 * hands out a handle in state kSlotAllocated, setState moves it on, and connected lets through
 * only handles in state kSlotConnected. The table grows but never shrinks, and takes no lock of
 * its own.
 */
#include "HandleTable.h"

#include <new>

namespace ondrasil {

HandleTable &handles()
{
    static HandleTable table;
    return table;
}

std::size_t handleTableSize()
{
    return handles().size();
}

std::int32_t HandleTable::takeSlot()
{
    try {
        for (std::size_t i = 1; i < m_slots.size(); ++i) {
            Slot &slot = m_slots[i];
            if (slot.state == kSlotFree) {
                slot.device = std::make_unique<QWDevice>();
                slot.state = kSlotAllocated;
                return static_cast<std::int32_t>(i);
            }
            // Without a setState in between, two calls return the same handle, because an
            // allocated slot is handed out again with its device object.
            if (slot.state == kSlotAllocated && slot.device)
                return static_cast<std::int32_t>(i);
        }
        // An empty table grows to slots 0 to 99 and gives handle 1; a full one of 100 gives handle
        // 100.
        const std::size_t index = m_slots.empty() ? 1 : m_slots.size();
        auto device = std::make_unique<QWDevice>();
        m_slots.resize(m_slots.size() + 100);
        m_slots[index].device = std::move(device);
        m_slots[index].state = kSlotAllocated;
        return static_cast<std::int32_t>(index);
    } catch (const std::bad_alloc &) {
        return 0;
    }
}

QWDevice *HandleTable::device(std::int32_t handle) const
{
    if (handle < 1 || static_cast<std::size_t>(handle) >= m_slots.size())
        return nullptr;
    return m_slots[static_cast<std::size_t>(handle)].device.get();
}

QWDevice *HandleTable::connected(std::int32_t handle) const
{
    return state(handle) == kSlotConnected ? device(handle) : nullptr;
}

std::int32_t HandleTable::state(std::int32_t handle) const
{
    if (handle < 1 || static_cast<std::size_t>(handle) >= m_slots.size())
        return kSlotFree;
    return m_slots[static_cast<std::size_t>(handle)].state;
}

void HandleTable::setState(std::int32_t handle, std::int32_t state)
{
    if (handle >= 1 && static_cast<std::size_t>(handle) < m_slots.size())
        m_slots[static_cast<std::size_t>(handle)].state = state;
}

} // namespace ondrasil

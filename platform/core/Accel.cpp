/*
 * Forwards the making and freeing of shortcut tables to a pair of functions registered at run
 * time; until then creation gives null and destruction does nothing.
 */
#include "platform/core/Accel.h"

namespace platform {
namespace {
AcceleratorHandleFunctions& Functions()
{
    // Built on first use, so static initializers elsewhere may already register.
    static AcceleratorHandleFunctions f;
    return f;
}
} // namespace

void SetAcceleratorHandleFunctions(const AcceleratorHandleFunctions& functions) { Functions() = functions; }

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count)
{
    if (count <= 0 || !Functions().create)
        return nullptr;
    return Functions().create(entries, count);
}

void DestroyAcceleratorTable(HACCEL handle)
{
    if (handle && Functions().destroy)
        Functions().destroy(handle);
}

} // namespace platform

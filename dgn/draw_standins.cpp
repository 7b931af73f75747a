/*
 * Holds one process-wide set of access functions, replaced as a whole by the setter; both start as
 * null.
 */
#include "dgn/draw_standins.h"

namespace dgn {

namespace {
DeviceFileAccess &Access() {
    static DeviceFileAccess access;
    return access;
}
} // namespace

void SetDeviceFileAccess(const DeviceFileAccess &access) {
    Access() = access;
}
const DeviceFileAccess &GetDeviceFileAccess() {
    return Access();
}

} // namespace dgn

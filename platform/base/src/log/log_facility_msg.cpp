// GXLogFacilityMsg and the operating system's facility.
#include <cstring>
#include <string>

#include "gx/eventlog.h"
#include "gx/ptr.h"

namespace {

std::string OSText(unsigned long code) {
  char buffer[256];
  // The GNU strerror_r gives its own text pointer, which may not be the buffer.
  return strerror_r(static_cast<int>(code), buffer, sizeof buffer);
}

constexpr GXLogFacility kOSFacility{"operating system", OSText};

}  // namespace

const GXLogFacility* const pOSFACILITY = &kOSFacility;

HRESULT GXLogFacilityMsg(IGXEventLog* log, const GXLogFacility* facility, unsigned long code,
                         unsigned long severity, unsigned long flag) {
  if (!facility) return GX_OK;
  GXPtr<IGXEventLog> fallback;
  if (!log) {
    fallback = GXPtr<IGXEventLog>::Adopt(GXGetDefaultEventLog());
    log = fallback.get();
  }
  const std::string text = std::string(facility->name) + " error " + std::to_string(code) + ": " +
                           (facility->text ? facility->text(code) : std::string());
  if (log) log->WriteLog(static_cast<long>(severity), flag, text.c_str());
  return GX_OK;
}

#include "http/applogic_route.h"

#include "gx/class_table.h"
#include "gx/value.h"
#include "http/url_decoding.h"

namespace gx::engine {
namespace {

// Listed in the class table: a known class answers anything but "not found"
// (with a one-byte buffer, "too small" for any application name).
bool IsListed(const GUID& classId) {
  char application[1];
  return GXGetAppLogicApplicationName(nullptr, &classId, nullptr, application,
                                      sizeof(application)) != GXE_GDS_NOTFOUND;
}

}  // namespace

std::string AppLogicSegment(std::string_view path) {
  const size_t slash = path.rfind('/');
  return PercentDecode(slash == std::string_view::npos ? path : path.substr(slash + 1), false);
}

bool FindAppLogic(const std::string& segment, GUID* classId) {
  // A NUL would end the name early in the lookups below.
  if (segment.empty() || segment.find('\0') != std::string::npos) return false;
  if (segment.front() == '{') {
    GUID id;
    if (GXStringToGUID(segment.c_str(), &id) != GX_OK || id == IID_INULL || !IsListed(id))
      return false;
    *classId = id;
    return true;
  }
  GUID id;
  if (GXGetAppLogicGUID(nullptr, segment.c_str(), &id) != GX_OK || id == IID_INULL) return false;
  *classId = id;
  return true;
}

}  // namespace gx::engine

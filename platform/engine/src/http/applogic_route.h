// Which AppLogic a request runs: the last segment of the request path,
// percent-decoded, names it, either by its name in the class table (exact
// case) or by its class id in braces, which the class table must list.
//
//   /ShowCart?item=4          the AppLogic named "ShowCart"
//   /shop/ShowCart            the same (leading segments are free)
//   /{5A3E0030-...-30}        the AppLogic of that class id
#pragma once

#include <string>
#include <string_view>

#include "gx/types.h"

namespace gx::engine {

// The decoded last segment of the path (empty for "/" or "/shop/").
std::string AppLogicSegment(std::string_view path);

// The class id of the AppLogic the segment names; false when the class
// table has none.
bool FindAppLogic(const std::string& segment, GUID* classId);

}  // namespace gx::engine

// The Content-Type of a page an AppLogic wrote: the one it gave in its
// output values (GX_CONTENT_TYPE_VALUE, gx/applogic.h), else "text/html"
// with "; charset=" and the operating character set of the calling thread's
// NLS environment (the engine's NLS settings) when language support is on.
// Pages written from C++ and from Java alike: both write their text in that
// character set.
#pragma once

#include <string>

#include "gx/value.h"

namespace gx::engine {

// A given type of anything but 1 to 127 visible ASCII characters and spaces
// (a line break would end the header) is not sent: the default is.
std::string PageContentType(IGXValList* output);

}  // namespace gx::engine

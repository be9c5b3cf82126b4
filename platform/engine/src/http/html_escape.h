// Text made safe to show inside an HTML page.
#pragma once

#include <string>
#include <string_view>

namespace gx::engine {

// & < > " ' as character references; control characters other than tab and
// line ends as U+FFFD, so no byte can start markup or script.
std::string EscapeHtml(std::string_view text);

}  // namespace gx::engine

// Text made safe to show inside an HTML page.
#pragma once

#include <string>
#include <string_view>

// & < > " ' as character references. With `replaceControls`, control
// characters other than tab and line ends also become U+FFFD, so no byte of
// an error text or a client value can start markup or script.
std::string GXEscapeHtml(std::string_view text, bool replaceControls = false);

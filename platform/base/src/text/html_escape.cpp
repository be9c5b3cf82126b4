/*
 * Turns text into HTML by replacing the five markup characters with entities and, on request,
 * control characters with a reference to U+FFFD.
 */
#include "gx/html_escape.h"

std::string GXEscapeHtml(std::string_view text, bool replaceControls) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&#39;"; break;
      default: {
        // Made unsigned so that a byte such as 0xC3 compares as 195, not as a negative number that
        // would pass for a control character.
        const auto u = static_cast<unsigned char>(c);
        const bool control = (u < 0x20 && c != '\t' && c != '\n' && c != '\r') || u == 0x7F;
        if (replaceControls && control)
          escaped += "&#xFFFD;";
        else
          escaped += c;
      }
    }
  }
  return escaped;
}

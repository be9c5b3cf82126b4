/*
 * Keeps a reply's cookies as two growing texts, one of hidden fields and one of link parameters.
 * Set escapes the name and value for each form, removes the cookie's earlier entry from both,
 * appends the new one and stores the pair only if both fit. The escaping also protects the
 * searching: no value can contain the markup or the '&' that marks the end of an entry.
 */
#include "cookie_carrier.h"

namespace {
constexpr std::string_view kPrefix = "GXHC_";
}  // namespace

std::string GXCookieCarrier::HtmlEscaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string GXCookieCarrier::UrlEncoded(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned, because a negative char would give a negative index into kHex. Byte 0xC3 becomes
  // "%C3": 0xC3 >> 4 is 12 and 0xC3 & 15 is 3.
  for (unsigned char c : text) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Cuts the text from `start` through `end` (or to the end of the text when
// `end` is empty or missing).
void GXCookieCarrier::Cut(std::string* text, const std::string& start, std::string_view end) {
  const size_t from = text->find(start);
  if (from == std::string::npos) return;
  // The search starts after the opening text, so an end mark inside that text is not taken for the
  // entry's end.
  size_t to = end.empty() ? std::string::npos : text->find(end, from + start.size());
  if (to != std::string::npos) to += end.size();
  text->erase(from, to == std::string::npos ? std::string::npos : to - from);
}

bool GXCookieCarrier::Set(std::string_view name, std::string_view value) {
  const std::string htmlName = HtmlEscaped(name);
  const std::string urlName = UrlEncoded(name);
  const std::string field = "<INPUT NAME=\"" + std::string(kPrefix) + htmlName + "\" TYPE=\"HIDDEN\" VALUE=\"" +
                            HtmlEscaped(value) + "\" ></INPUT>";
  const std::string parameter = "&" + std::string(kPrefix) + urlName + "=" + UrlEncoded(value);
  // The work is done on copies, so a cookie that does not fit leaves its earlier entry intact. The
  // old entry goes before the sizes are checked, which lets a replacement use its room.
  std::string hidden = m_hidden;
  std::string parameters = m_parameters;
  // The closing quote after the name keeps a cookie with a longer name that begins the same way.
  Cut(&hidden, "<INPUT NAME=\"" + std::string(kPrefix) + htmlName + "\"", "</INPUT>");
  // The '=' keeps a cookie whose name only begins with this one.
  const std::string start = "&" + std::string(kPrefix) + urlName + "=";
  // For the last parameter no further '&' is found, and erase limits the huge count to the end of
  // the text.
  if (const size_t from = parameters.find(start); from != std::string::npos)
    parameters.erase(from, parameters.find('&', from + 1) - from);
  hidden += field;
  parameters += parameter;
  // One byte each for the terminator; the link text also gains a final '&'.
  if (hidden.size() + 1 > kHiddenMax || parameters.size() + 2 > kParametersMax) return false;
  m_hidden = std::move(hidden);
  m_parameters = std::move(parameters);
  return true;
}

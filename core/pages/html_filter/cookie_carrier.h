// GXCookieCarrier: the cookies of a reply in the two forms that carry them
// through a page for a browser that keeps no cookies: hidden form fields
// (names and values HTML-escaped) and link parameters (URL-encoded). A
// cookie set again replaces its earlier entries in both forms.
#pragma once

#include <string>
#include <string_view>

class GXCookieCarrier {
 public:
  // Room of the two texts, terminators included; a cookie that does not fit
  // in both is dropped (and replaces nothing).
  static constexpr size_t kHiddenMax = 8192;
  static constexpr size_t kParametersMax = 1024;

  // False when the cookie was dropped for want of room.
  bool Set(std::string_view name, std::string_view value);
  bool Empty() const { return m_parameters.empty(); }
  // "<INPUT NAME="GXHC_a" TYPE="HIDDEN" VALUE="1" ></INPUT>" per cookie.
  const std::string& Hidden() const { return m_hidden; }
  // "&GXHC_a=1&GXHC_b=2".
  const std::string& Parameters() const { return m_parameters; }

  static std::string HtmlEscaped(std::string_view text);
  static std::string UrlEncoded(std::string_view text);

 private:
  static void Cut(std::string* text, const std::string& start, std::string_view end);

  std::string m_hidden;
  std::string m_parameters;
};

// GXTS_Replace: the replace tag's filter. Each piece written through it (a
// text between tags, a value) has every occurrence of the search text
// replaced; an occurrence split over two pieces stays as it is.
#pragma once

#include <string>
#include <string_view>

#include "stream_filter.h"

class GXTS_Replace final : public GXTS_Filter {
 public:
  GXTS_Replace(GXTemplateStream* inner, std::string_view search, std::string_view replacement);

  void Write(const char* text, size_t length) override;
  // The value's text, without its terminator.
  void Write(IGXBuffer* buffer) override;

 private:
  // Guards against a chain that writes back into its own filter.
  static constexpr unsigned kMaxReentry = 31;

  unsigned m_reentry = 0;
  std::string m_search;
  std::string m_replacement;
};

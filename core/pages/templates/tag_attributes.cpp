// GXTemplateTag: reading a tag's attributes from its text.
//
// A tag's text is a leading word (delimiter, '/', prefix and whatever is
// glued to them), then key=value pairs separated by white space. A value is
// a word or a double-quoted text; there is no escape inside quotes, "k = v"
// is no pair, and text glued to a closing quote is skipped.
#include <cstdint>
#include <string_view>

#include "gx_template_tag.h"
#include "text_scan.h"

namespace {

using gx::tmpl::StartsWithNoCase;

// The type code a type value begins with (case ignored), so "cellular" is a cell.
int32_t TypeCodeOf(std::string_view value) {
  struct Kind {
    std::string_view word;
    int32_t code;
  };
  static constexpr Kind kKinds[] = {
      {"tile", GX_TMPL_TAG_TILE},       {"cell", GX_TMPL_TAG_CELL},
      {"replace", GX_TMPL_TAG_REPLACE}, {"include", GX_TMPL_TAG_INCLUDE},
      {"block", GX_TMPL_TAG_BLOCK},
  };
  for (const Kind& k : kKinds)
    if (StartsWithNoCase(value, k.word)) return k.code;
  return GX_TMPL_TAG_OTHER;
}

// A decimal count: leading blanks and a sign allowed, digits up to the first
// other character, negative as 0, too large as the largest count.
uint32_t CountOf(std::string_view value) {
  size_t i = 0;
  while (i < value.size() && gx::tmpl::IsWhiteSpace(value[i])) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
  uint64_t n = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
    n = n * 10 + static_cast<uint64_t>(value[i] - '0');
    if (n > UINT32_MAX) n = UINT32_MAX;
  }
  return negative ? 0 : static_cast<uint32_t>(n);
}

}  // namespace

void GXTemplateTag::ParseTag(std::string_view text, unsigned long flags) {
  using namespace gx::tmpl;
  size_t pos = 0;
  SkipWhiteSpaceNOT(text, pos);
  while (SkipWhiteSpace(text, pos)) {
    const size_t keyStart = pos;
    const bool more = SkipAttrKey(text, pos);
    const std::string_view key = text.substr(keyStart, pos - keyStart);
    if (more && text[pos] == '=') {
      std::string_view value;
      ++pos;
      SkipAttrVal(text, pos, value);
      ParseAttr(key, value, flags);
    }
    SkipWhiteSpaceNOT(text, pos);
  }
}

void GXTemplateTag::ParseAttr(std::string_view key, std::string_view value, unsigned long flags) {
  if (key.empty() || value.empty()) return;
  if (StartsWithNoCase(key, "type")) {
    m_type.assign(value);
    m_typeCode = TypeCodeOf(value);
    return;
  }
  // The generator looks up tags of unknown type by "type:attributes".
  if (!(flags & GX_TMPL_LOAD_NOATTRTEXT) && m_typeCode == GX_TMPL_TAG_OTHER) CollectAttr(key, value);
  if (StartsWithNoCase(key, "id")) {
    m_id.assign(value);
  } else if (StartsWithNoCase(key, "value")) {
    m_value.assign(value);
  } else if (StartsWithNoCase(key, "min")) {
    m_min = CountOf(value);
  } else if (StartsWithNoCase(key, "max")) {
    m_max = CountOf(value);
  } else if (StartsWithNoCase(key, "visible")) {
    if (StartsWithNoCase(value, "false") || StartsWithNoCase(value, "no")) m_visible = false;
  } else if (StartsWithNoCase(key, "default")) {
    m_default.assign(value);
  }
}

void GXTemplateTag::CollectAttr(std::string_view key, std::string_view value) {
  if (!m_attributes.empty()) m_attributes += ';';
  m_attributes.append(key).append("=\"").append(value).append("\"");
}

void GXTemplateTag::SetCell(std::string_view id) {
  m_typeCode = GX_TMPL_TAG_CELL;
  m_id.assign(id);
}

// Trace specifications: a flat list of items, read in one pass without
// recursion.
#include "trace_specification.h"

#include "txkit/trace.h"

namespace txkit {
namespace {

// Parses a trace specification from left to right and yields all of its items or none.
// ParseTraceSpecification cuts the text at separators, ParseItem splits a piece at '=' and ':',
// and ParseClasses turns the comma list into mask bits. Names stay views into the input until
// their item has been accepted, and only then are they copied.
struct ClassName {
  std::string_view name;
  unsigned bits;
};

constexpr ClassName kClasses[] = {
    {"none", 0},
    {"event", TRACE_MASK_EVENT},
    {"entry", TRACE_MASK_ENTRY},
    {"param", TRACE_MASK_PARAM},
    {"internal_entry", TRACE_MASK_INTERNAL_ENTRY},
    {"internal_param", TRACE_MASK_INTERNAL_PARAM},
    {"all", TRACE_MASK_CLASSES},
};

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ';'; }

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.';
}

bool ValidName(std::string_view name) {
  if (name.empty() || name.size() > TRACE_MAX_NAME) return false;
  for (char c : name)
    if (!IsNameChar(c)) return false;
  return true;
}

bool ParseClasses(std::string_view text, unsigned* classes) {
  *classes = 0;
  if (text.empty()) return false;
  size_t start = 0;
  // The bound includes the end of the text, so the empty word after a trailing comma is still
  // looked up: "event," is refused.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    std::string_view word = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    bool known = false;
    for (const ClassName& c : kClasses)
      if (word == c.name) {
        *classes |= c.bits;
        known = true;
        break;
      }
    if (!known) return false;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return true;
}

bool ParseItem(std::string_view item, TraceItem* out) {
  // The first '=' splits the item; a second one falls into the class list and fails there as an
  // unknown word.
  size_t equals = item.find('=');
  if (equals == std::string_view::npos) return false;
  std::string_view target = item.substr(0, equals);
  size_t colon = target.find(':');
  // Without a colon the count is npos, which takes the whole target.
  std::string_view module = target.substr(0, colon);
  std::string_view component = colon == std::string_view::npos ? std::string_view() : target.substr(colon + 1);
  if (!ValidName(module)) return false;
  // Refuses "m:=event", whose empty component would otherwise pass for an item on the whole
  // module.
  if (colon != std::string_view::npos && !ValidName(component)) return false;
  if (!ParseClasses(item.substr(equals + 1), &out->classes)) return false;
  out->module.assign(module);
  out->component.assign(component);
  return true;
}

}  // namespace

encina_status_t ParseTraceSpecification(std::string_view spec, std::vector<TraceItem>* items) {
  items->clear();
  if (spec.size() > TRACE_MAX_SPECIFICATION) return TRACE_BAD_SPECIFICATION;
  size_t i = 0;
  while (i < spec.size()) {
    if (IsSeparator(spec[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < spec.size() && !IsSeparator(spec[end])) ++end;
    TraceItem item;
    if (!ParseItem(spec.substr(i, end - i), &item)) {
      // Drops the items already accepted, so the caller never sees half a specification.
      items->clear();
      return TRACE_BAD_SPECIFICATION;
    }
    items->push_back(std::move(item));
    i = end;
  }
  return 0;
}

}  // namespace txkit

// CrackRequestGuid: the class id a request text names (see class_table.h).
#include <string>

#include "class_table.h"
#include "gx/class_table.h"
#include "gx/value.h"
#include "gx/request_tokens.h"

namespace {

bool ClassOf(std::string_view value, GUID* out) {
  // An opening brace settles it: the value is then parsed as a GUID, and a malformed one is not
  // tried as a class name.
  if (!value.empty() && value.front() == '{') {
    return GXStringToGUID(value.data(), value.size(), out) == GX_OK;
  }
  auto table = gx::gds::CurrentClassTable();
  const gx::gds::AppLogicClass* entry = table->ByName(std::string(value));
  if (entry) *out = entry->id;
  return entry != nullptr;
}

// The first E token of the name decides; `next` gives the tokens in order.
template <class Next>
int ClassOfFirst(Next next, GUID* out) {
  GXRequestToken token;
  while (next(&token)) {
    if (token.kind != 'E' || token.name != GX_APPLOGIC_TOKEN) continue;
    // Filled first so that *out stays unchanged when the value names no class. That failure also
    // ends the search: later tokens of the same name are not tried.
    GUID id;
    if (!ClassOf(token.value, &id)) return 0;
    *out = id;
    return 1;
  }
  return 0;
}

}  // namespace

int CrackRequestGuid(IGXContext*, const char* text, unsigned long size, GUID* out) {
  if (!text || !out) return 0;
  GXRequestTokens tokens(std::string_view(text, size));
  return ClassOfFirst([&tokens](GXRequestToken* token) { return tokens.Next(token); }, out);
}

int CrackRequestGuidOfTokens(const GXRequestToken* tokens, size_t count, GUID* out) {
  if ((!tokens && count) || !out) return 0;
  size_t at = 0;
  return ClassOfFirst(
      [&](GXRequestToken* token) {
        // Tested before the read, so a null array with a count of 0 is never touched and gives 0.
        if (at == count) return false;
        *token = tokens[at++];
        return true;
      },
      out);
}

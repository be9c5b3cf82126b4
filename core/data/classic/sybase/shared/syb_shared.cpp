/*
 * Turns caller-supplied text and numbers into the forms the drivers work with: connect properties
 * into a struct, three counters into a statement id, and a call's argument text into numbered list
 * entries. ResolveParamList cuts the text into tokens and hands each to AddParam, which advances
 * the running number and makes the two lists when they are missing. Nothing is remembered between
 * calls: lists, count and positions belong to the caller, also after a failure.
 */
#include "syb_shared.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

HRESULT Property(IGXValList* properties, const char* name, std::string* out) {
  const char* text = nullptr;
  out->clear();
  if (GXGetValListString(properties, name, &text) != GX_OK || !text) return GX_OK;
  // The scan stops one byte past the limit, so 511 bytes pass and any longer text gives 512 and is
  // refused without reading on.
  const size_t n = strnlen(text, GX_SYB_PROPERTY_MAX + 1);
  if (n > GX_SYB_PROPERTY_MAX) return GXE_POINTER;
  out->assign(text, n);
  return GX_OK;
}

char Digit(unsigned long d) { return static_cast<char>(d < 26 ? 'A' + d : 'a' + (d - 26)); }

bool ArgumentChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == ':' || c == '?' || c == '@' || c == '&' || c == '_' ||
         c == '.';
}

}  // namespace

HRESULT SYBConnectInfo(IGXValList* properties, GXSYBConnectInfo* out) {
  if (!properties || !out) return GXE_POINTER;
  *out = {};
  for (auto [name, field] : {std::pair{"DSN", &out->dsn}, {"DB", &out->db}, {"USER", &out->user},
                             {"PSWD", &out->password}})
    if (HRESULT hr = Property(properties, name, field); hr != GX_OK) return hr;
  // Only the first colon splits: "SRV:sales:x" gives server "SRV" and database "sales:x".
  const size_t colon = out->db.find(':');
  if (colon == std::string::npos) {
    out->database = out->db;
  } else {
    out->server = out->db.substr(0, colon);
    out->database = out->db.substr(colon + 1);
  }
  return GX_OK;
}

std::string GXSYBGenPrepId(unsigned long a, unsigned long b, unsigned long c) {
  // 2704 is 52 squared and 140608 is 52 cubed, so each quotient below stays under 52. The numbers
  // 1, 53 and 2 give "AB", "AABB" and "AAC"; a number that reaches its range starts over at 'A'.
  a %= 2704;
  b %= 140608;
  c %= 140608;
  std::string id(9, 'A');
  id[0] = Digit(a / 52);
  id[1] = Digit(a % 52);
  id[2] = Digit(0);  // b / 7311610, always 0 in its range
  id[3] = Digit(b / 2704);
  id[4] = Digit(b % 2704 / 52);
  id[5] = Digit(b % 52);
  id[6] = Digit(c / 2704);
  id[7] = Digit(c % 2704 / 52);
  id[8] = Digit(c % 52);
  return id;
}

HRESULT AddParam(IGXValList** markers, IGXValList** literals, long* count, std::string_view token,
                 uint16_t positions[GX_SYB_MAX_MARKERS + 1]) {
  if (!markers || !literals || !count || !positions) return GXE_CF_POINTER;
  // Both lists are needed even for a single marker, because its position counts the literals too.
  if (!*markers || !*literals) {
    if (!*markers) *markers = GXCreateValList();
    if (!*literals) *literals = GXCreateValList();
    if (!*markers || !*literals) return GXE_OUTOFMEMORY;
  }
  // One numbering runs through both lists. For ":a, 5, :b" from 0 the markers get keys 1 and 3 and
  // the literal key 2, with positions[1] = 1 and positions[2] = 3.
  const std::string key = std::to_string(*count + 1);
  const std::string text(token);
  // Without the test for empty text, strchr would match its own terminator and file an empty token
  // as a marker.
  if (!text.empty() && std::strchr(":?@&", text[0])) {
    const unsigned long m = (*markers)->GetCount();
    if (m >= GX_SYB_MAX_MARKERS) return GXE_NOTAVAILABLE;
    ++*count;
    GXSetValListString(*markers, key.c_str(), text.c_str());
    positions[m + 1] = static_cast<uint16_t>(m + 1 + (*literals)->GetCount());
    return GX_OK;
  }
  ++*count;
  const bool digits = !text.empty() && text.find_first_not_of("0123456789.") == std::string::npos;
  if (!digits) return GXSetValListString(*literals, key.c_str(), text.c_str());
  GXVALUE value{};
  if (text.find('.') != std::string::npos) {
    value.dblVal = std::atof(text.c_str());
    return GXSetValList(*literals, key.c_str(), GXVT_R8, value);
  }
  value.lVal = static_cast<int32_t>(std::atol(text.c_str()));
  return GXSetValList(*literals, key.c_str(), GXVT_I4, value);
}

HRESULT ResolveParamList(std::string_view arguments, long countStart, IGXValList** markers, IGXValList** literals,
                         uint16_t positions[GX_SYB_MAX_MARKERS + 1], size_t* end) {
  long count = countStart;
  size_t i = 0;
  // Commas are skipped only after an argument, so a leading comma is refused while "1,,2" reads as
  // two arguments.
  auto skip = [&](bool commas) {
    while (i < arguments.size() && (arguments[i] == ' ' || arguments[i] == '\t' || (commas && arguments[i] == ',')))
      ++i;
  };
  skip(false);
  while (i < arguments.size() && arguments[i] != ')') {
    const size_t from = i;
    while (i < arguments.size() && ArgumentChar(arguments[i])) ++i;
    if (i == from) return GXE_NOTAVAILABLE;  // a character no argument holds
    if (HRESULT hr = AddParam(markers, literals, &count, arguments.substr(from, i - from), positions); hr != GX_OK)
      return hr;
    skip(true);
  }
  if (i >= arguments.size()) return GXE_NOTAVAILABLE;  // no ")"
  if (end) *end = i + 1;
  return GX_OK;
}

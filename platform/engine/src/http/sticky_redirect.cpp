/*
 * Keeps clients on their engine by cookie and sends redirected ones to another engine's front
 * door. AddStickyValues reads the cookies that StickyCookieHeader set on an earlier reply.
 * ParseRedirect yields the target that RedirectLocation looks up in the registry and turns into a
 * URL ending in a hop field, which HopsOfQuery checks at the receiving end. Both ends build the
 * digested text with HopText, so path, query and count must be put together identically on each
 * side.
 */
#include "http/sticky_redirect.h"

#include <charconv>
#include <cstdio>

#include "gx/binder.h"
#include "gx/binderu.h"
#include "gx/class_table.h"
#include "gx/engine_identity.h"
#include "gx/gds.h"
#include "gx/ptr.h"
#include "http/cookie_header.h"
#include "http/session_cookie.h"
#include "install_key.h"

namespace gx::engine {

namespace {

bool IsToken16(std::string_view text) {
  if (text.size() != 16) return false;
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// A class whose registry entry cannot be read counts as C++, so its client gets the GX_CST cookie.
long ClassType(const GUID& classId) {
  char text[GX_GUID_STRING_SIZE];
  if (GXGUIDToString(&classId, text, sizeof text) != GX_OK) return GXBINDU_TYPE_CPP;
  std::string path = std::string(GX_GDS_CLASSIMP_ROOT "\\") + text + "\\" GX_CLASSIMP_VERSION;
  GXPtr<IGXGDSKey> key;
  unsigned long type = 0;
  if (GXGDSOpenKey(path.c_str(), key.put()) != GX_OK || !key ||
      GXGDSGetKeyValueLong(key.get(), GX_CLASSIMP_TYPE, &type) != GX_OK)
    return GXBINDU_TYPE_CPP;
  return static_cast<long>(type);
}

// Takes one number and its ';' off the front of the text. The piece must be digits to its end,
// with a minus allowed for signed types: "80;1;" gives 80 and leaves "1;", while "80x;" fails and
// leaves the text as it was.
template <class Number>
bool ReadNumber(std::string_view& text, Number* out) {
  size_t end = text.find(';');
  if (end == std::string_view::npos) return false;
  std::string_view piece = text.substr(0, end);
  auto [p, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), *out);
  if (ec != std::errc() || p != piece.data() + piece.size()) return false;
  text.remove_prefix(end + 1);
  return true;
}

}  // namespace

void AddStickyValues(const HttpRequest& request, IGXValList* input) {
  GXSetValListInt(input, GX_REQ_STICKY, 1);
  // The first cookie of each name decides, over every Cookie header, as
  // for the cookies the request text carries; one that is no token goes in
  // as none.
  bool seen[2] = {false, false};
  const char* names[2] = {GX_REQ_CST, GX_REQ_JST};
  for (const HttpHeader& header : request.headers) {
    if (!EqualsIgnoreCase(header.name, "Cookie")) continue;
    for (const Cookie& c : ParseCookieHeader(header.value))
      for (int i = 0; i < 2; ++i)
        if (c.name == names[i] && !seen[i]) {
          // Marked before the value is checked, so a malformed first cookie still shuts out later
          // ones of the same name.
          seen[i] = true;
          if (IsToken16(c.value)) GXSetValListString(input, names[i], c.value.c_str());
        }
  }
}

std::string MakeStickyToken(uint32_t index) {
  // 8 + 4 + 4 hex digits and the closing NUL. The 0xFFFF masks below keep the last two groups at
  // four digits, so just the low 16 bits of the index survive.
  char text[17];
  std::snprintf(text, sizeof text, "%08x%04x%04x", static_cast<unsigned>(GXGetMainEngineHost() ^ GX_STICKY_HOST_MASK),
                static_cast<unsigned>((GXGetMainEnginePort() ^ GX_STICKY_PORT_MASK) & 0xFFFF),
                static_cast<unsigned>((index ^ GX_STICKY_TOKEN_MASK) & 0xFFFF));
  return text;
}

std::string StickyCookieHeader(IGXValList* input, const GUID& classId, bool secure) {
  uint16_t type = 0;
  GXVALUE value{};
  if (!input || GXGetValList(input, GX_REQ_ENG, &type, &value) != GX_OK) return {};
  const char* name = ClassType(classId) == GXBINDU_TYPE_JAVA ? GX_REQ_JST : GX_REQ_CST;
  return std::string("Set-Cookie: ") + name + "=" + MakeStickyToken(value.ulVal) + CookieAttributes(secure);
}

std::optional<RedirectTarget> ParseRedirect(std::string_view text) {
  // The text may arrive with its terminating NUL counted in; left there, it would fail the check
  // that nothing remains.
  if (!text.empty() && text.back() == '\0') text.remove_suffix(1);
  RedirectTarget target;
  // Read as signed, since an address with its top bit set may be written as a negative number:
  // -1062731519 becomes 0xC0A80101 in the cast below.
  int32_t host = 0;
  uint32_t port = 0;
  if (!ReadNumber(text, &host) || !ReadNumber(text, &port) || !ReadNumber(text, &target.hops) || !text.empty())
    return std::nullopt;
  if (port == 0 || port > 0xFFFF || host == 0) return std::nullopt;
  target.host = static_cast<uint32_t>(host);
  target.port = static_cast<uint16_t>(port);
  return target;
}

namespace {

constexpr size_t kHopDigestBytes = 16;  // written as 32 hex digits

// What a hop field's digest vouches for: the count, the path and the query
// before the field.
std::string HopText(int32_t hops, std::string_view path, std::string_view query) {
  // Two hops to "/a" with the query "x=1" give "RAVovevHops 2 /a?x=1".
  std::string text(kHopsField);
  text += ' ';
  text += std::to_string(hops);
  text += ' ';
  text += path;
  text += '?';
  text += query;
  return text;
}

bool IsHopField(std::string_view field) {
  const std::string_view key(kHopsField);
  return field.size() > key.size() && field.substr(0, key.size()) == key && field[key.size()] == '=';
}

// The query without hop fields (those of an earlier redirect).
std::string WithoutHopFields(std::string_view query) {
  // "a=1&RAVovevHops=2&b=3" becomes "a=1&b=3". Dropping old fields keeps one count in the URL
  // however many redirects a request goes through.
  std::string kept;
  size_t at = 0;
  while (at < query.size()) {
    size_t end = query.find('&', at);
    if (end == std::string_view::npos) end = query.size();
    std::string_view field = query.substr(at, end - at);
    if (!IsHopField(field)) {
      if (!kept.empty()) kept += '&';
      kept += field;
    }
    at = end + 1;
  }
  return kept;
}

std::string HopField(int32_t hops, std::string_view path, std::string_view query, const std::vector<uint8_t>& key) {
  std::string field = std::string(kHopsField) + "=" + std::to_string(hops);
  if (key.empty()) return field;
  uint8_t digest[gx::conn::kKeyedDigestBytes];
  // The query passed in must be exactly what stands before the field in the URL, or the receiver's
  // digest will differ.
  gx::conn::KeyedDigest(key, HopText(hops, path, query), digest);
  field += '.';
  char hex[3];
  for (size_t i = 0; i < kHopDigestBytes; ++i) {
    std::snprintf(hex, sizeof hex, "%02x", digest[i]);
    field += hex;
  }
  return field;
}

// Lowercase digits only, the form that HopField writes.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

namespace {

// The front door ("HTTP" Address and Port) of the engine of `instance` whose
// Host and Port are the target's.
std::optional<std::string> FrontDoorOf(IGXGDSKey* instance, const RedirectTarget& target, bool* found) {
  GXPtr<IGXGDSKey> engines;
  if (!instance || instance->GetSubKey("ENG", engines.put()) != GX_OK || !engines) return std::nullopt;
  for (unsigned long index = 0;; ++index) {
    char name[100];
    unsigned long size = sizeof name;
    // Running out of subkeys ends the search; an engine whose entries cannot be read is merely
    // passed over.
    if (engines->EnumSubKeys(index, name, &size) != GX_OK) return std::nullopt;
    GXPtr<IGXGDSKey> engine;
    if (engines->GetSubKey(name, engine.put()) != GX_OK || !engine) continue;
    char host[200];
    unsigned long port = 0;
    if (GXGDSGetKeyValueString(engine.get(), "Host", host, sizeof host) != GX_OK ||
        GXGDSGetKeyValueLong(engine.get(), "Port", &port) != GX_OK)
      continue;
    // `found` is set as soon as host and port match, before the HTTP settings are read. An engine
    // without a usable HTTP port thus ends the whole search, instead of letting another instance
    // be tried.
    if (GXHostStringToINET(host) != target.host || (port & 0xFFFF) != target.port) continue;
    *found = true;
    GXPtr<IGXGDSKey> http;
    unsigned long httpPort = 0;
    if (engine->GetSubKey("HTTP", http.put()) != GX_OK || !http ||
        GXGDSGetKeyValueLong(http.get(), "Port", &httpPort) != GX_OK || httpPort == 0 || httpPort > 0xFFFF)
      return std::nullopt;
    std::string address;
    if (GXGDSGetKeyValueText(http.get(), "Address", &address) != GX_OK || address.empty()) address = "127.0.0.1";
    // An IPv6 address needs brackets in a URL to keep its colons apart from the port's.
    if (address.find(':') != std::string::npos) address = "[" + address + "]";
    return "http://" + address + ":" + std::to_string(httpPort);
  }
}

}  // namespace

std::optional<std::string> RedirectLocation(const RedirectTarget& target, const HttpRequest& request,
                                            const std::vector<uint8_t>& key) {
  // An engine of this instance first, then of any other instance of the
  // installation (the load balancer chooses among server instances).
  auto instance = GXPtr<IGXGDSKey>::Adopt(GXGDSCurrent(nullptr));
  bool found = false;
  std::optional<std::string> door = FrontDoorOf(instance.get(), target, &found);
  GXPtr<IGXGDSKey> servers;
  if (!door && !found && GXGDSOpenKey(GX_GDS_SERVER_ROOT, servers.put()) == GX_OK && servers) {
    for (unsigned long index = 0; !door && !found; ++index) {
      char name[256];
      unsigned long size = sizeof name;
      if (servers->EnumSubKeys(index, name, &size) != GX_OK) break;
      GXPtr<IGXGDSKey> other;
      if (servers->GetSubKey(name, other.put()) == GX_OK) door = FrontDoorOf(other.get(), target, &found);
    }
  }
  if (!door) return std::nullopt;
  const std::string query = WithoutHopFields(request.query);
  std::string location = *door + request.path + "?";
  // The '&' is added only after a non-empty query, which is how HopsOfQuery splits it off again.
  if (!query.empty()) location += query + "&";
  return location + HopField(target.hops, request.path, query, key);
}

std::optional<int32_t> HopsOfQuery(std::string_view path, std::string_view query, const std::vector<uint8_t>& key) {
  // Only the last field counts. With no '&' the field is the whole query and the text before it is
  // empty, as RedirectLocation signed it.
  const size_t amp = query.rfind('&');
  const std::string_view before = amp == std::string_view::npos ? std::string_view() : query.substr(0, amp);
  const std::string_view field = amp == std::string_view::npos ? query : query.substr(amp + 1);
  if (!IsHopField(field)) return std::nullopt;
  std::string_view value = field.substr(std::string_view(kHopsField).size() + 1);
  const size_t dot = value.find('.');
  const std::string_view number = value.substr(0, dot);
  int32_t hops = 0;
  auto [p, ec] = std::from_chars(number.data(), number.data() + number.size(), hops);
  if (ec != std::errc() || p != number.data() + number.size() || hops < 0) return std::nullopt;
  if (key.empty()) {
    // A digest that cannot be checked for want of a key makes the count void, not merely
    // unverified.
    if (dot != std::string_view::npos) return std::nullopt;
    return hops;
  }
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string_view hex = value.substr(dot + 1);
  if (hex.size() != 2 * kHopDigestBytes) return std::nullopt;
  uint8_t digest[kHopDigestBytes];
  for (size_t i = 0; i < kHopDigestBytes; ++i) {
    const int high = HexValue(hex[2 * i]), low = HexValue(hex[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // Two digits make one byte: "3f" gives 3 << 4 | 15 = 63.
    digest[i] = static_cast<uint8_t>(high << 4 | low);
  }
  if (!gx::conn::KeyedDigestMatches(key, HopText(hops, path, before), digest, sizeof digest)) return std::nullopt;
  return hops;
}

const std::vector<uint8_t>& HopKey() {
  // Runs once, on the first call, even when threads race to it. A failed read is kept as an empty
  // key for the life of the process, so a key file that appears later is not picked up.
  static const std::vector<uint8_t> key = [] {
    std::vector<uint8_t> read;
    std::string problem;
    if (gx::conn::LoadInstallKey(gx::conn::ConfiguredKeyFilePath(), &read, &problem) != GX_OK) read.clear();
    return read;
  }();
  return key;
}

}  // namespace gx::engine

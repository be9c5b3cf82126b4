/*
 * Splits olog's text arguments into user, password and alias, and looks an alias up in the file
 * GXOCI_CONFIG names. The two halves meet in the alias text: split_logon leaves its case alone,
 * and find_alias folds it to upper case to match the keys parse_alias_config stores. Nothing is
 * kept between calls, so an edited alias file takes effect at the next lookup.
 */
#include "alias_config.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace gxoci {
namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::string upper(std::string_view s) {
  std::string u(s);
  for (auto& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// A text argument of olog: `len` -1 means zero-terminated. False when too long.
bool take_text(const char* p, int32_t len, std::string& out) {
  out.clear();
  if (!p) return true;
  // The scan stops one byte past the limit, so an overlong text measures 1025 and is refused
  // without reading on to its terminator.
  size_t n = len < 0 ? strnlen(p, kMaxLogonText + 1) : static_cast<size_t>(len);
  if (n > kMaxLogonText) return false;
  if (len >= 0) n = strnlen(p, n);  // a length beyond an early terminator stops at it
  out.assign(p, n);
  return true;
}

}  // namespace

bool parse_alias_config(std::string_view text, const std::string& folder, std::map<std::string, std::string>& aliases,
                        std::string& error) {
  aliases.clear();
  if (text.size() > kMaxConfigBytes) {
    error = "alias file too large";
    return false;
  }
  size_t line_no = 0;
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    ++line_no;
    // The comment is cut before the split, so a path cannot contain '#': "hr = data/hr.db # main"
    // leaves "hr = data/hr.db".
    const size_t hash = line.find('#');
    if (hash != std::string_view::npos) line = line.substr(0, hash);
    line = trim(line);
    if (line.empty()) continue;
    const size_t eq = line.find('=');
    const std::string_view name = eq == std::string_view::npos ? line : trim(line.substr(0, eq));
    const std::string_view path = eq == std::string_view::npos ? std::string_view{} : trim(line.substr(eq + 1));
    // A line without '=' arrives here with an empty path and fails too. Entries read before the
    // bad line stay in `aliases`.
    if (name.empty() || path.empty() || name.size() > kMaxAliasLength) {
      error = "line " + std::to_string(line_no) + ": expected alias = path";
      return false;
    }
    if (aliases.size() >= kMaxAliases) {
      error = "too many aliases";
      return false;
    }
    std::string full(path);
    if (full[0] != '/' && !folder.empty()) full = folder + "/" + full;
    // A repeated alias replaces the earlier one, whatever its case: after "hr = a.db" and "HR =
    // b.db" the key HR holds b.db.
    aliases[upper(name)] = full;
  }
  return true;
}

bool find_alias(const std::string& alias, std::string& path) {
  const char* file = std::getenv("GXOCI_CONFIG");
  if (!file || !*file) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::string text;
  // One byte more than the limit is read, so that an oversized file fails the parser's size check
  // instead of being silently cut.
  text.resize(kMaxConfigBytes + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  std::string folder(file);
  const size_t slash = folder.rfind('/');
  folder = slash == std::string::npos ? "." : folder.substr(0, slash);
  std::map<std::string, std::string> aliases;
  std::string error;
  if (!parse_alias_config(text, folder, aliases, error)) return false;
  auto it = aliases.find(upper(alias));
  if (it == aliases.end()) return false;
  path = it->second;
  return true;
}

bool split_logon(const char* uid, int32_t uidl, const char* pswd, int32_t pswdl, const char* conn, int32_t connl,
                 LogonParts& out) {
  std::string u, p, c;
  if (!take_text(uid, uidl, u) || !take_text(pswd, pswdl, p) || !take_text(conn, connl, c)) return false;
  if (!pswd && !conn) {
    // "user/password@alias" or "user/password" or "user@alias"; texts
    // given apart are taken as they are (a '/' or '@' in them is no separator)
    const size_t at = u.find('@');
    if (at != std::string::npos && c.empty()) c = u.substr(at + 1);
    // The alias goes first, so a '/' behind the '@' stays in it: "scott/tiger@db/x" gives SCOTT,
    // "tiger" and "db/x".
    if (at != std::string::npos) u.resize(at);
    const size_t slash = u.find('/');
    if (slash != std::string::npos) {
      p = u.substr(slash + 1);
      u.resize(slash);
    }
  }
  out.user = upper(std::string(trim(u)));
  out.password = p;
  out.alias = c.empty() ? "default" : std::string(trim(c));
  return !out.user.empty();
}

}  // namespace gxoci

// The alias file named by GXOCI_CONFIG: one "alias = path" a line, '#'
// comments, blank lines; a relative path is read from the file's folder.
// Aliases ignore case.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace gxoci {

constexpr size_t kMaxConfigBytes = 1 << 20;
constexpr size_t kMaxAliases = 10000;
constexpr size_t kMaxAliasLength = 128;

// Reads the text of an alias file. Returns false with `error` set for a
// malformed line or a text beyond the bounds.
bool parse_alias_config(std::string_view text, const std::string& folder, std::map<std::string, std::string>& aliases,
                        std::string& error);

// The database path of `alias` from the file GXOCI_CONFIG names; false when
// the variable, the file or the alias is missing or the file is malformed.
bool find_alias(const std::string& alias, std::string& path);

// A logon's parts from olog's arguments: "user/password@alias" in `uid`
// alone, or the three separate texts. The alias is "default" when none is given.
struct LogonParts {
  std::string user, password, alias;
};
constexpr size_t kMaxLogonText = 1024;
bool split_logon(const char* uid, int32_t uidl, const char* pswd, int32_t pswdl, const char* conn, int32_t connl,
                 LogonParts& out);

}  // namespace gxoci

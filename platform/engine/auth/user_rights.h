// The rights a password file can grant, and the access lists that hold
// them: "ADMIN" is the right "ADMIN" of the ACL "BAS Administration",
// "DEPLOY" the right "DEPLOY" of "BAS Deployment", both in the domain
// "tavo:acl,general". Nothing else is granted.
#pragma once

#include <string_view>

namespace gx::auth {

using Rights = unsigned;

struct RightRow {
  const char* name;    // as the password file writes it
  const char* domain;
  const char* acl;
  const char* right;
  Rights bit;
};

inline constexpr RightRow kRights[] = {
    {"ADMIN", "tavo:acl,general", "BAS Administration", "ADMIN", 1u << 0},
    {"DEPLOY", "tavo:acl,general", "BAS Deployment", "DEPLOY", 1u << 1},
};

// The rights of a password file's field ("ADMIN,DEPLOY", "" for none);
// false for a word that names no right.
bool ParseRights(std::string_view field, Rights* out);
// The field for a set of rights, in the table's order.
std::string_view RightsName(Rights rights);

}  // namespace gx::auth

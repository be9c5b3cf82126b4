/*
 * Converts between the rights field of a password line and a set of bits: ParseRights looks each
 * word up in kRights, while RightsName picks from its own list of spellings.
 */
#include "user_rights.h"

#include <iterator>
#include <string>

namespace gx::auth {

bool ParseRights(std::string_view field, Rights* out) {
  *out = 0;
  if (field.empty()) return true;
  size_t start = 0;
  for (;;) {
    const size_t comma = field.find(',', start);
    const std::string_view word = field.substr(start, comma == std::string_view::npos ? field.npos : comma - start);
    bool known = false;
    for (const RightRow& row : kRights)
      if (word == row.name) {
        *out |= row.bit;
        known = true;
      }
    // An empty word, as in "ADMIN,,DEPLOY", matches no row; *out then keeps the bits found so far.
    if (!known) return false;
    if (comma == std::string_view::npos) return true;
    start = comma + 1;
  }
}

static_assert(std::size(kRights) == 2, "RightsName spells the combinations of two rights");

std::string_view RightsName(Rights rights) {
  // Every combination of the table's two rights, spelled once.
  static const std::string names[] = {"", "ADMIN", "DEPLOY", "ADMIN,DEPLOY"};
  // The bits serve as the index, so 2 gives "DEPLOY"; the mask keeps it within the four names.
  return names[rights & 3u];
}

}  // namespace gx::auth

// GXCondValList: an AppLogic's caching criteria, parsed from its policy text,
// or the input values of one request that satisfied them together with the
// cache key they make.
//
// Criteria text: items separated by ","; an item is an input name, optionally
// followed by "=" and a match expression running to the next "," (so "=" may
// appear inside an expression, "," never). Nothing is trimmed: "a, b" names
// "a" and " b". A missing or empty expression is "*". An empty name skips one
// character (",," adds nothing, "=x" reads as "x"). The list holds the items
// in the reverse order of the text. A text of GX_CRITERIA_TEXT_MAX bytes or
// more is refused (the list is then not Valid): cutting it would drop names
// the results depend on, and results would be shared between requests that
// differ in them.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "cond_val.h"
#include "gx/value.h"

// The longest criteria text accepted, in bytes without the terminator.
constexpr size_t GX_CRITERIA_TEXT_MAX = 511;

class GXCondValList {
 public:
  // The empty list: it matches every request, all under one key.
  GXCondValList() = default;
  // Parses the text; null gives the empty list.
  explicit GXCondValList(const char* criteria);

  bool Valid() const { return m_valid; }
  const std::vector<GXCondVal>& Items() const { return m_items; }

  // When the inputs hold an accepted value for every criterion: a new list
  // of copies of those values with its cache key built. Null when a value is
  // missing or refused, or has no key bytes (see getValHashKey).
  std::unique_ptr<GXCondValList> MatchAndCreate(IGXValList* inputs) const;
  // The key of the inputs' values under the criteria names, without testing
  // the expressions (only accepted values were ever stored, so others find
  // nothing). False when a named value is missing or has no key bytes.
  bool MakeHashKey(IGXValList* inputs, std::string& key) const;
  // The key of a list made by MatchAndCreate.
  const std::string& GetHashKey() const { return m_key; }

  // Whether the other list names the same criteria with the same
  // expressions, in any order (this list's every criterion is in `other`, and
  // `other` has no more than this one).
  bool IsSameExpr(const GXCondValList& other) const;
  // Whether this list was parsed from exactly this text (a list parsed from
  // it again would be the same), so a policy that repeats its criteria with
  // every result is not parsed again.
  bool ParsedFrom(const char* criteria) const { return m_parsed && criteria && m_text == criteria; }

 private:
  void Parse(const std::string& text);

  std::vector<GXCondVal> m_items;
  std::string m_key;
  std::string m_text;  // the text parsed, when parsed from one
  bool m_parsed = false;
  bool m_valid = true;
};

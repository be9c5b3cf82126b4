// The configuration directory in memory: a tree of keys with typed values, as
// read from one file. Comment lines travel with the key or value they stand
// above, so a rewrite keeps them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "key_path.h"

namespace gx::gds {

constexpr unsigned long kTypeText = 1;
constexpr unsigned long kTypeNumber = 4;

struct ConfValue {
  unsigned long type = kTypeNumber;
  uint32_t number = 0;
  std::string text;

  static ConfValue Number(uint32_t n) { return ConfValue{kTypeNumber, n, {}}; }
  static ConfValue Text(std::string t) { return ConfValue{kTypeText, 0, std::move(t)}; }
};

struct ConfEntry {
  std::string name;  // as written
  ConfValue value;
  std::vector<std::string> notes;  // comment lines above the value
};

class ConfKey {
 public:
  explicit ConfKey(std::string name = {}) : m_name(std::move(name)) {}

  const std::string& Name() const { return m_name; }
  const std::vector<ConfEntry>& Values() const { return m_values; }
  const std::vector<std::unique_ptr<ConfKey>>& Children() const { return m_children; }

  const ConfKey* Child(std::string_view name) const;
  ConfKey* Child(std::string_view name);
  const ConfEntry* Value(std::string_view name) const;

  // Makes the child when it is missing; *added tells which happened.
  ConfKey& ChildOrAdd(std::string_view name, bool* added);
  bool RemoveChild(std::string_view name);
  // Replaces the value of that name (keeping its name as first written) or
  // appends it.
  void SetValue(std::string_view name, ConfValue value);
  ConfEntry& AddValue(std::string_view name, ConfValue value);
  bool RemoveValue(std::string_view name);

  // A key that had its own header is written back with one even when it has
  // no values, so an empty key made on purpose survives.
  bool declared = false;
  std::vector<std::string> notes;  // comment lines above the key's header

 private:
  // Positions by the hash of the folded name, kept once a key has more
  // children or values than a scan handles well: a file with many of them
  // is then read in linear time, not quadratic.
  using Index = std::unordered_multimap<size_t, size_t>;
  static constexpr size_t kScanMax = 16;

  size_t FindChild(std::string_view name) const;
  size_t FindValue(std::string_view name) const;
  void IndexChildren();
  void IndexValues();

  std::string m_name;
  std::vector<ConfEntry> m_values;
  std::vector<std::unique_ptr<ConfKey>> m_children;
  Index m_childIndex;  // empty while the children are few
  Index m_valueIndex;  // empty while the values are few
};

struct ConfTree {
  ConfKey root;
  std::vector<std::string> trailingNotes;  // comment lines after the last key

  const ConfKey* Find(const KeyPath& path) const;
  ConfKey* Find(const KeyPath& path);
  // Makes every missing key on the path; the last one counts as declared when
  // it is new. Fills *canonical with the names as stored.
  ConfKey& Create(const KeyPath& path, KeyPath* canonical = nullptr);
};

// The names as stored for a path that exists (lookups ignore case).
bool CanonicalPath(const ConfTree& tree, const KeyPath& path, KeyPath* out);

// The named value of the key at the path, or null.
const ConfValue* FindValue(const ConfTree& tree, const KeyPath& path, std::string_view name);

}  // namespace gx::gds

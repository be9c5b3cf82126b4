// C_SymbolTable: the named types of a translation unit, each entered under
// its key "<class name>::<short name>" (the class name is "C_Interface",
// "C_Class" or "C_TypeSpec"; the short name drops everything up to the first
// '.'). Entries keep their insertion order, and an index by key and one by
// short name make every look-up constant time on average. The table only
// refers to the types: it never deletes one.
#pragma once

#include <cstdint>
#include <list>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/gx_string.h"

namespace tidl {

class C_TypeSpec;

class C_SymbolTable {
 public:
  struct Entry {
    std::string key;
    C_TypeSpec* type;
  };

  C_SymbolTable() = default;
  // A table with every type of `other` entered again, in its order.
  C_SymbolTable(const C_SymbolTable& other);
  C_SymbolTable& operator=(const C_SymbolTable&) = delete;
  ~C_SymbolTable();

  // The key of a type, empty when the type has no name.
  static std::string KeyOf(C_TypeSpec& type);

  // Enters `type` under its key; a type without a name is not entered. A
  // later type with the same key replaces the earlier one in its place.
  void Add(C_TypeSpec* type);
  // Enters `type` under `key` as given (a package-qualified name, say): the
  // same replacing rule; a key without "::" answers only exact look-ups and
  // dotted names, never a short-name one.
  void AddUnder(std::string key, C_TypeSpec* type);

  // Exact look-up of a complete key: 1 and the type through `out`, or 0.
  int Lookup(const char* key, C_TypeSpec** out) const;
  // Look-up by name: a dotted name is first tried as a complete key, then
  // cut after its first dot. With a class name, only that class is asked;
  // without one, the first entry still in the table (in insertion order)
  // whose key ends with "::" and the name wins. 1 and the type through
  // `out`, or 0 (also when `out` is null).
  int Lookup(const char* name, C_TypeSpec** out, const GXString* className) const;

  // Removes the entry with this complete key; true when there was one.
  bool Remove(std::string_view key);
  // Removes every entry that refers to `type` (a walk over the table);
  // answers how many.
  int RemoveType(const C_TypeSpec* type);

  int Count() const { return static_cast<int>(m_entries.size()); }
  // The entries in insertion order.
  auto begin() const { return m_entries.begin(); }
  auto end() const { return m_entries.end(); }

 private:
  using Position = std::list<Entry>::iterator;
  // Hashing of string keys that also takes a string_view, so a look-up
  // makes no copy of the name it is given.
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  struct Indexed {
    Position entry;
    uint64_t order;  // insertion number, for the first-inserted rule
  };
  struct Named {
    uint64_t order;
    Position entry;
  };

  C_TypeSpec* FindKey(std::string_view key) const;
  C_TypeSpec* FindByName(std::string_view name) const;
  // Calls `visit` with each name under which a key answers a class-less
  // look-up: the text after each "::" in it.
  template <class Visit>
  static void ForEachSuffix(std::string_view key, Visit visit);
  void Unindex(Position at);

  std::list<Entry> m_entries;
  std::unordered_map<std::string_view, Indexed> m_byKey;
  // For each name, the entries that answer it in insertion order (new
  // entries always come last). The name is kept as its own text: the entry
  // that brought it may go first.
  std::unordered_map<std::string, std::vector<Named>, TextHash, std::equal_to<>> m_byName;
  uint64_t m_nextOrder = 0;
};

}  // namespace tidl

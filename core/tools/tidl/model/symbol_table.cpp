/*
 * Keeps types in a list and finds them through two hash indexes, one by complete key and one by
 * each text that follows a "::" in a key. Both indexes hold iterators into the list, and the key
 * index also views the text stored in the entry. An entry therefore has to be in the list before
 * AddUnder indexes it, and has to leave both indexes through Unindex before it is erased.
 */
#include "model/symbol_table.h"

#include <algorithm>

#include "model/type_spec.h"

namespace tidl {

namespace {

// The short name: everything up to and including the first '.' dropped.
std::string_view ShortName(std::string_view name) {
  auto dot = name.find('.');
  return dot == std::string_view::npos ? name : name.substr(dot + 1);
}

}  // namespace

// The indexes can't be copied, as their iterators and views belong to the other's list. Using the
// stored key rather than Add keeps keys that KeyOf would not give.
C_SymbolTable::C_SymbolTable(const C_SymbolTable& other) {
  for (const Entry& entry : other.m_entries) AddUnder(entry.key, entry.type);
}

C_SymbolTable::~C_SymbolTable() = default;

std::string C_SymbolTable::KeyOf(C_TypeSpec& type) {
  GXString* name = type.GetName();
  if (!name) return {};
  std::string key = type.GetClassName()->str();
  key += "::";
  key += ShortName(name->str());
  return key;
}

template <class Visit>
void C_SymbolTable::ForEachSuffix(std::string_view key, Visit visit) {
  // A key "A::B::C" gives "B::C" and then "C"; a key without "::" gives nothing.
  for (auto at = key.find("::"); at != std::string_view::npos; at = key.find("::", at + 1)) visit(key.substr(at + 2));
}

void C_SymbolTable::Add(C_TypeSpec* type) {
  if (!type) return;
  AddUnder(KeyOf(*type), type);
}

void C_SymbolTable::AddUnder(std::string key, C_TypeSpec* type) {
  if (!type || key.empty()) return;
  // A replacing type takes over the entry's place and insertion number. The name index needs no
  // change, because it refers to the entry and not to the type.
  if (auto found = m_byKey.find(key); found != m_byKey.end()) {
    found->second.entry->type = type;
    return;
  }
  m_entries.push_back({std::move(key), type});
  Position at = std::prev(m_entries.end());
  uint64_t order = m_nextOrder++;
  m_byKey.emplace(at->key, Indexed{at, order});
  ForEachSuffix(at->key, [&](std::string_view name) {
    auto named = m_byName.find(name);
    if (named == m_byName.end()) named = m_byName.emplace(std::string(name), std::vector<Named>{}).first;
    named->second.push_back({order, at});
  });
}

C_TypeSpec* C_SymbolTable::FindKey(std::string_view key) const {
  auto found = m_byKey.find(key);
  return found == m_byKey.end() ? nullptr : found->second.entry->type;
}

C_TypeSpec* C_SymbolTable::FindByName(std::string_view name) const {
  auto found = m_byName.find(name);
  return found == m_byName.end() ? nullptr : found->second.front().entry->type;
}

int C_SymbolTable::Lookup(const char* key, C_TypeSpec** out) const {
  if (!key || !out) return 0;
  C_TypeSpec* type = FindKey(key);
  if (!type) return 0;
  *out = type;
  return 1;
}

int C_SymbolTable::Lookup(const char* name, C_TypeSpec** out, const GXString* className) const {
  if (!name || !out) return 0;
  std::string_view wanted = name;
  if (wanted.find('.') != std::string_view::npos) {
    if (C_TypeSpec* type = FindKey(wanted)) {
      *out = type;
      return 1;
    }
    // With class name "C_Class", "p.Foo" is now looked up as "C_Class::Foo".
    wanted = ShortName(wanted);
  }
  C_TypeSpec* type = nullptr;
  if (className) {
    std::string key = className->str();
    key += "::";
    key += wanted;
    type = FindKey(key);
  } else {
    type = FindByName(wanted);
  }
  if (!type) return 0;
  *out = type;
  return 1;
}

void C_SymbolTable::Unindex(Position at) {
  uint64_t order = m_byKey.at(at->key).order;
  ForEachSuffix(at->key, [&](std::string_view name) {
    auto found = m_byName.find(name);
    auto& named = found->second;
    // The suffixes of one key differ in length, so the entry stands exactly once in each list and
    // the search can't miss.
    named.erase(std::find_if(named.begin(), named.end(), [order](const Named& n) { return n.order == order; }));
    if (named.empty()) m_byName.erase(found);
  });
  m_byKey.erase(at->key);
}

bool C_SymbolTable::Remove(std::string_view key) {
  auto found = m_byKey.find(key);
  if (found == m_byKey.end()) return false;
  // Copied out first, because Unindex erases the index element that holds it.
  Position at = found->second.entry;
  Unindex(at);
  m_entries.erase(at);
  return true;
}

int C_SymbolTable::RemoveType(const C_TypeSpec* type) {
  // A walk over the table: nothing removes types while a unit is read.
  int removed = 0;
  for (auto at = m_entries.begin(); at != m_entries.end();) {
    // Taken before the erase, which invalidates the current iterator.
    auto next = std::next(at);
    if (at->type == type) {
      Unindex(at);
      m_entries.erase(at);
      ++removed;
    }
    at = next;
  }
  return removed;
}

}  // namespace tidl

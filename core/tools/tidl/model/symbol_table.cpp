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

std::vector<std::string_view> C_SymbolTable::Suffixes(std::string_view key) {
  std::vector<std::string_view> names;
  for (auto at = key.find("::"); at != std::string_view::npos; at = key.find("::", at + 1))
    names.push_back(key.substr(at + 2));
  return names;
}

void C_SymbolTable::Add(C_TypeSpec* type) {
  if (!type) return;
  AddUnder(KeyOf(*type), type);
}

void C_SymbolTable::AddUnder(std::string key, C_TypeSpec* type) {
  if (!type || key.empty()) return;
  if (auto found = m_byKey.find(key); found != m_byKey.end()) {
    Position at = found->second.entry;
    auto& old = m_byType[at->type];
    old.erase(std::find(old.begin(), old.end(), at));
    if (old.empty()) m_byType.erase(at->type);
    at->type = type;
    m_byType[type].push_back(at);
    return;
  }
  m_entries.push_back({std::move(key), type});
  Position at = std::prev(m_entries.end());
  uint64_t order = m_nextOrder++;
  m_byKey.emplace(at->key, Indexed{at, order});
  for (std::string_view name : Suffixes(at->key)) {
    auto named = m_byName.find(name);
    if (named == m_byName.end()) named = m_byName.emplace(std::string(name), std::vector<Named>{}).first;
    named->second.push_back({order, at});
  }
  m_byType[type].push_back(at);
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
  for (std::string_view name : Suffixes(at->key)) {
    auto found = m_byName.find(name);
    auto& named = found->second;
    named.erase(std::find_if(named.begin(), named.end(), [order](const Named& n) { return n.order == order; }));
    if (named.empty()) m_byName.erase(found);
  }
  auto& positions = m_byType[at->type];
  positions.erase(std::find(positions.begin(), positions.end(), at));
  if (positions.empty()) m_byType.erase(at->type);
  m_byKey.erase(at->key);
}

bool C_SymbolTable::Remove(std::string_view key) {
  auto found = m_byKey.find(key);
  if (found == m_byKey.end()) return false;
  Position at = found->second.entry;
  Unindex(at);
  m_entries.erase(at);
  return true;
}

int C_SymbolTable::RemoveType(const C_TypeSpec* type) {
  auto found = m_byType.find(type);
  if (found == m_byType.end()) return 0;
  std::vector<Position> positions = found->second;
  for (Position at : positions) {
    Unindex(at);
    m_entries.erase(at);
  }
  return static_cast<int>(positions.size());
}

}  // namespace tidl

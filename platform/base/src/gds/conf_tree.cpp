/*
 * Holds keys and values in vectors, in the order they were added, and finds them by name without
 * regard to case. A short list is scanned; one longer than kScanMax gets an index from the folded
 * hash of a name to its position. An empty index means "scan", so whatever changes a vector must
 * leave its index either empty or covering every entry.
 */
#include "conf_tree.h"


namespace gx::gds {

namespace {

constexpr size_t kNone = static_cast<size_t>(-1);

// Names that differ only in ASCII case must hash alike, or an indexed lookup would miss what a
// scan finds: ThreadMax and threadmax give the same result.
size_t FoldedHash(std::string_view name) {
  size_t h = 14695981039346656037ull;
  for (char c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  return h;
}

// The position of the name among `count` entries, by scan or by index.
template <class NameAt>
size_t Lookup(const std::unordered_multimap<size_t, size_t>& index, size_t count, std::string_view name,
              NameAt nameAt) {
  if (index.empty()) {
    for (size_t i = 0; i < count; ++i)
      if (EqualsNoCase(nameAt(i), name)) return i;
    return kNone;
  }
  // Different names can share a hash, so the name itself is still compared.
  auto [from, to] = index.equal_range(FoldedHash(name));
  for (auto it = from; it != to; ++it)
    if (EqualsNoCase(nameAt(it->second), name)) return it->second;
  return kNone;
}

}  // namespace

size_t ConfKey::FindChild(std::string_view name) const {
  return Lookup(m_childIndex, m_children.size(), name,
                [this](size_t i) -> std::string_view { return m_children[i]->Name(); });
}

size_t ConfKey::FindValue(std::string_view name) const {
  return Lookup(m_valueIndex, m_values.size(), name,
                [this](size_t i) -> std::string_view { return m_values[i].name; });
}

void ConfKey::IndexChildren() {
  m_childIndex.clear();
  // A list that has shrunk to kScanMax or fewer goes back to scanning.
  if (m_children.size() <= kScanMax) return;
  m_childIndex.reserve(m_children.size());
  for (size_t i = 0; i < m_children.size(); ++i) m_childIndex.emplace(FoldedHash(m_children[i]->Name()), i);
}

void ConfKey::IndexValues() {
  m_valueIndex.clear();
  if (m_values.size() <= kScanMax) return;
  m_valueIndex.reserve(m_values.size());
  for (size_t i = 0; i < m_values.size(); ++i) m_valueIndex.emplace(FoldedHash(m_values[i].name), i);
}

const ConfKey* ConfKey::Child(std::string_view name) const {
  const size_t i = FindChild(name);
  return i == kNone ? nullptr : m_children[i].get();
}

ConfKey* ConfKey::Child(std::string_view name) {
  // The cast only takes off the const added for the call.
  return const_cast<ConfKey*>(static_cast<const ConfKey*>(this)->Child(name));
}

const ConfEntry* ConfKey::Value(std::string_view name) const {
  const size_t i = FindValue(name);
  return i == kNone ? nullptr : &m_values[i];
}

ConfKey& ConfKey::ChildOrAdd(std::string_view name, bool* added) {
  if (ConfKey* child = Child(name)) {
    *added = false;
    return *child;
  }
  *added = true;
  // Each child is allocated on its own, so references to keys outlive growth of the vector.
  m_children.push_back(std::make_unique<ConfKey>(std::string(name)));
  // An index in use gets just the new position; the child that takes the list past kScanMax causes
  // all of them to be indexed.
  if (!m_childIndex.empty()) {
    m_childIndex.emplace(FoldedHash(name), m_children.size() - 1);
  } else if (m_children.size() > kScanMax) {
    IndexChildren();
  }
  return *m_children.back();
}

bool ConfKey::RemoveChild(std::string_view name) {
  const size_t i = FindChild(name);
  if (i == kNone) return false;
  m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(i));
  IndexChildren();  // positions behind it moved
  return true;
}

void ConfKey::SetValue(std::string_view name, ConfValue value) {
  const size_t i = FindValue(name);
  if (i != kNone) {
    // Only the value is replaced: the entry keeps its position, its notes and the spelling of its
    // name.
    m_values[i].value = std::move(value);
    return;
  }
  AddValue(name, std::move(value));
}

// Does not look for an existing entry; the caller makes sure the name is new. The returned
// reference lasts only until the key's values are next added to or removed from, since entries lie
// directly in the vector.
ConfEntry& ConfKey::AddValue(std::string_view name, ConfValue value) {
  m_values.push_back(ConfEntry{std::string(name), std::move(value), {}});
  if (!m_valueIndex.empty()) {
    m_valueIndex.emplace(FoldedHash(name), m_values.size() - 1);
  } else if (m_values.size() > kScanMax) {
    IndexValues();
  }
  return m_values.back();
}

bool ConfKey::RemoveValue(std::string_view name) {
  const size_t i = FindValue(name);
  if (i == kNone) return false;
  m_values.erase(m_values.begin() + static_cast<std::ptrdiff_t>(i));
  // Entries behind the erased one moved down, so their indexed positions are stale.
  IndexValues();
  return true;
}

const ConfKey* ConfTree::Find(const KeyPath& path) const {
  const ConfKey* key = &root;
  for (const std::string& name : path) {
    key = key->Child(name);
    if (!key) return nullptr;
  }
  return key;
}

ConfKey* ConfTree::Find(const KeyPath& path) {
  return const_cast<ConfKey*>(static_cast<const ConfTree*>(this)->Find(path));
}

ConfKey& ConfTree::Create(const KeyPath& path, KeyPath* canonical) {
  if (canonical) canonical->clear();
  ConfKey* key = &root;
  bool added = false;
  for (const std::string& name : path) {
    key = &key->ChildOrAdd(name, &added);
    if (canonical) canonical->push_back(key->Name());
  }
  // Each step overwrites added, so it now speaks for the last key alone. Creating A\B\C where only
  // A exists adds B and C but declares just C. An empty path returns the root undeclared.
  if (added) key->declared = true;
  return *key;
}

// Gives the path in the spelling the tree stores. When a name is missing, *out keeps the part
// found up to there.
bool CanonicalPath(const ConfTree& tree, const KeyPath& path, KeyPath* out) {
  out->clear();
  const ConfKey* key = &tree.root;
  for (const std::string& name : path) {
    key = key->Child(name);
    if (!key) return false;
    out->push_back(key->Name());
  }
  return true;
}

// Null when either the key or the value is missing; otherwise the pointer leads into the tree and
// must not outlive it.
const ConfValue* FindValue(const ConfTree& tree, const KeyPath& path, std::string_view name) {
  const ConfKey* key = tree.Find(path);
  const ConfEntry* entry = key ? key->Value(name) : nullptr;
  return entry ? &entry->value : nullptr;
}

}  // namespace gx::gds

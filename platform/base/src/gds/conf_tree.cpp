#include "conf_tree.h"

#include <algorithm>

namespace gx::gds {

const ConfKey* ConfKey::Child(std::string_view name) const {
  for (const auto& child : m_children) {
    if (EqualsNoCase(child->Name(), name)) return child.get();
  }
  return nullptr;
}

ConfKey* ConfKey::Child(std::string_view name) {
  return const_cast<ConfKey*>(static_cast<const ConfKey*>(this)->Child(name));
}

const ConfEntry* ConfKey::Value(std::string_view name) const {
  for (const ConfEntry& entry : m_values) {
    if (EqualsNoCase(entry.name, name)) return &entry;
  }
  return nullptr;
}

ConfKey& ConfKey::ChildOrAdd(std::string_view name, bool* added) {
  if (ConfKey* child = Child(name)) {
    *added = false;
    return *child;
  }
  *added = true;
  m_children.push_back(std::make_unique<ConfKey>(std::string(name)));
  return *m_children.back();
}

bool ConfKey::RemoveChild(std::string_view name) {
  auto it = std::find_if(m_children.begin(), m_children.end(),
                         [&](const auto& child) { return EqualsNoCase(child->Name(), name); });
  if (it == m_children.end()) return false;
  m_children.erase(it);
  return true;
}

void ConfKey::SetValue(std::string_view name, ConfValue value) {
  for (ConfEntry& entry : m_values) {
    if (EqualsNoCase(entry.name, name)) {
      entry.value = std::move(value);
      return;
    }
  }
  AddValue(name, std::move(value));
}

ConfEntry& ConfKey::AddValue(std::string_view name, ConfValue value) {
  m_values.push_back(ConfEntry{std::string(name), std::move(value), {}});
  return m_values.back();
}

bool ConfKey::RemoveValue(std::string_view name) {
  auto it = std::find_if(m_values.begin(), m_values.end(),
                         [&](const ConfEntry& entry) { return EqualsNoCase(entry.name, name); });
  if (it == m_values.end()) return false;
  m_values.erase(it);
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
  if (added) key->declared = true;
  return *key;
}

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

const ConfValue* FindValue(const ConfTree& tree, const KeyPath& path, std::string_view name) {
  const ConfKey* key = tree.Find(path);
  const ConfEntry* entry = key ? key->Value(name) : nullptr;
  return entry ? &entry->value : nullptr;
}

}  // namespace gx::gds

#include "gds_key.h"

#include <cstring>
#include <new>

#include "conf_store.h"
#include "gx/iids.h"
#include "value_copy.h"

namespace gx::gds {
namespace {

// A value as SetValue's caller gives it.
HRESULT ValueFromCaller(unsigned long type, const void* data, unsigned long size, ConfValue* out) {
  if (type == kTypeText) {
    const char* text = static_cast<const char*>(data);
    *out = ConfValue::Text(std::string(text, strnlen(text, size)));
    return GX_OK;
  }
  if (type == kTypeNumber && size >= sizeof(uint32_t)) {
    uint32_t n;
    std::memcpy(&n, data, sizeof n);
    *out = ConfValue::Number(n);
    return GX_OK;
  }
  return GXE_GDS_INVALID;
}

}  // namespace

IGXGDSKey* GDSKey::New(KeyPath canonical) {
  return new (std::nothrow) GDSKey(std::move(canonical));
}

HRESULT GDSKey::Open(const KeyPath& absolute, IGXGDSKey** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  ConfSnapshot snap = ConfStore::Instance().Snapshot();
  KeyPath canonical;
  if (!CanonicalPath(*snap.tree, absolute, &canonical)) return GXE_GDS_NOTFOUND;
  *out = New(std::move(canonical));
  return *out ? GX_OK : GXE_OUTOFMEMORY;
}

HRESULT GDSKey::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXGDSKey, this}});
}

template <class Fn>
HRESULT GDSKey::WriteHere(Fn&& change) {
  return ConfStore::Instance().Write([&](ConfTree& tree) -> HRESULT {
    ConfKey* key = tree.Find(m_path);
    return key ? change(tree, *key) : GXE_GDS_NOTFOUND;
  });
}

HRESULT GDSKey::GetValue(const char* name, unsigned long* type, void* data, unsigned long* size) {
  if (!name) return GXE_POINTER;
  ConfSnapshot snap = ConfStore::Instance().Snapshot();
  const ConfKey* key = snap.tree->Find(m_path);
  const ConfEntry* entry = key ? key->Value(name) : nullptr;
  if (!entry) return GXE_GDS_NOTFOUND;
  return CopyValueOut(entry->value, type, data, size);
}

HRESULT GDSKey::SetValue(const char* name, unsigned long type, const void* data,
                         unsigned long size) {
  if (!name || !data) return GXE_POINTER;
  ConfValue value;
  if (m_path.empty() || !IsValidValueName(name)) return GXE_GDS_INVALID;
  if (HRESULT r = ValueFromCaller(type, data, size, &value)) return r;
  return WriteHere([&](ConfTree&, ConfKey& key) {
    key.SetValue(name, std::move(value));
    return GX_OK;
  });
}

HRESULT GDSKey::EnumSubKeys(unsigned long index, char* name, unsigned long* size) {
  if (!name || !size) return GXE_POINTER;
  ConfSnapshot snap = ConfStore::Instance().Snapshot();
  const ConfKey* key = snap.tree->Find(m_path);
  if (!key || index >= key->Children().size()) return GXE_GDS_NOTFOUND;
  return CopyNameOut(key->Children()[index]->Name(), name, size);
}

HRESULT GDSKey::EnumValues(unsigned long index, char* name, unsigned long* nameSize,
                           unsigned long* type, void* data, unsigned long* dataSize) {
  if (!name || !nameSize) return GXE_POINTER;
  ConfSnapshot snap = ConfStore::Instance().Snapshot();
  const ConfKey* key = snap.tree->Find(m_path);
  if (!key || index >= key->Values().size()) return GXE_GDS_NOTFOUND;
  const ConfEntry& entry = key->Values()[index];
  if (HRESULT r = CopyNameOut(entry.name, name, nameSize)) return r;
  return CopyValueOut(entry.value, type, data, dataSize);
}

HRESULT GDSKey::CreateSubKey(const char* path, const char*, unsigned long, IGXGDSKey** out) {
  if (out) *out = nullptr;
  if (!path) return GXE_POINTER;
  KeyPath relative;
  if (!SplitKeyPath(path, &relative)) return GXE_GDS_INVALID;
  KeyPath canonical;
  HRESULT r = WriteHere([&](ConfTree& tree, ConfKey&) {
    tree.Create(Concat(m_path, relative), &canonical);
    return GX_OK;
  });
  if (r || !out) return r;
  *out = New(std::move(canonical));
  return *out ? GX_OK : GXE_OUTOFMEMORY;
}

HRESULT GDSKey::GetSubKey(const char* path, IGXGDSKey** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!path) return GXE_POINTER;
  KeyPath relative;
  if (!SplitKeyPath(path, &relative)) return GXE_GDS_INVALID;
  return Open(Concat(m_path, relative), out);
}

HRESULT GDSKey::DeleteKey(const char* path) {
  if (!path) return GXE_POINTER;
  KeyPath relative;
  if (!SplitKeyPath(path, &relative) || relative.empty()) return GXE_GDS_INVALID;
  const std::string leaf = relative.back();
  relative.pop_back();
  return WriteHere([&](ConfTree& tree, ConfKey&) {
    ConfKey* parent = tree.Find(Concat(m_path, relative));
    return parent && parent->RemoveChild(leaf) ? GX_OK : GXE_GDS_NOTFOUND;
  });
}

HRESULT GDSKey::DeleteValue(const char* name) {
  if (!name) return GXE_POINTER;
  return WriteHere(
      [&](ConfTree&, ConfKey& key) { return key.RemoveValue(name) ? GX_OK : GXE_GDS_NOTFOUND; });
}

HRESULT GDSKey::GetOptions(unsigned long* options) {
  if (!options) return GXE_POINTER;
  *options = m_options.load();
  return GX_OK;
}

HRESULT GDSKey::SetOptions(unsigned long options) {
  m_options.store(options);
  return GX_OK;
}

}  // namespace gx::gds

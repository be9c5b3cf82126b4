// Reads and writes below the current instance's and engine's keys.
#include "conf_store.h"
#include "current_paths.h"
#include "gds_key.h"
#include "value_copy.h"

namespace gx::gds {
namespace {

HRESULT Lookup(const ConfTree& tree, const KeyPath& base, const char* subPath,
               const char* valueName, unsigned long type, const ConfValue** out) {
  if (!valueName) return GXE_POINTER;
  KeyPath relative;
  if (!SplitKeyPath(subPath ? subPath : "", &relative)) return GXE_GDS_INVALID;
  const ConfValue* value = FindValue(tree, Concat(base, relative), valueName);
  if (!value) return GXE_GDS_NOTFOUND;
  if (value->type != type) return GXE_GDS_WRONGTYPE;
  *out = value;
  return GX_OK;
}

HRESULT WriteBelow(const KeyPath& base, const char* subPath, const char* valueName,
                   ConfValue value) {
  if (!valueName) return GXE_POINTER;
  KeyPath relative;
  if (!SplitKeyPath(subPath ? subPath : "", &relative) || !IsValidValueName(valueName)) {
    return GXE_GDS_INVALID;
  }
  return ConfStore::Instance().Write([&](ConfTree& tree) {
    tree.Create(Concat(base, relative)).SetValue(valueName, std::move(value));
    return GX_OK;
  });
}

HRESULT NumberValue(unsigned long value, ConfValue* out) {
  if (value > UINT32_MAX) return GXE_GDS_INVALID;
  *out = ConfValue::Number(static_cast<uint32_t>(value));
  return GX_OK;
}

// The engine's key wins when it holds the name, whatever the type.
HRESULT HierLookup(const ConfTree& tree, const char* subPath, const char* valueName, unsigned long type,
                   const ConfValue** out) {
  EngineIdentity id = CurrentIdentity();
  HRESULT r = Lookup(tree, EnginePath(id, id.engine), subPath, valueName, type, out);
  if (r != GXE_GDS_NOTFOUND) return r;
  return Lookup(tree, InstancePath(id), subPath, valueName, type, out);
}

IGXGDSKey* OpenOrNull(const KeyPath& path) {
  IGXGDSKey* key = nullptr;
  GDSKey::Open(path, &key);
  return key;
}

}  // namespace
}  // namespace gx::gds

using namespace gx::gds;

IGXGDSKey* GXGDSCurrent(IGXContext*) { return OpenOrNull(InstancePath(CurrentIdentity())); }

IGXGDSKey* GXGDSCurrentEngine(IGXContext*) {
  EngineIdentity id = CurrentIdentity();
  return OpenOrNull(EnginePath(id, id.engine));
}

HRESULT GXGDSCurrentGetLong(IGXContext*, const char* subPath, const char* valueName,
                            unsigned long* out, unsigned long def) {
  if (!out) return GXE_POINTER;
  *out = def;
  ConfSnapshot snap = ConfStore::Instance().Snapshot();
  const ConfValue* value = nullptr;
  HRESULT r =
      Lookup(*snap.tree, InstancePath(CurrentIdentity()), subPath, valueName, kTypeNumber, &value);
  if (r == GX_OK) *out = value->number;
  return r;
}

HRESULT GXGDSCurrentGetString(IGXContext*, const char* subPath, const char* valueName, char* buffer,
                              unsigned long size, const char* def) {
  if (!buffer || size == 0) return GXE_POINTER;
  ConfSnapshot snap = ConfStore::Instance().Snapshot();
  const ConfValue* value = nullptr;
  HRESULT r =
      Lookup(*snap.tree, InstancePath(CurrentIdentity()), subPath, valueName, kTypeText, &value);
  if (r == GX_OK) {
    if (value->text.size() < size) return CopyTextCut(value->text, buffer, size);
    r = GXE_GDS_TOOSMALL;
  }
  CopyTextCut(def ? def : "", buffer, size);
  return r;
}

HRESULT GXGDSCurrentHierGetLong(IGXContext*, const char* subPath, const char* valueName,
                                unsigned long* out, unsigned long def, unsigned long,
                                unsigned long) {
  if (!out) return GXE_POINTER;
  *out = def;
  ConfSnapshot snap = ConfStore::Instance().Snapshot();
  const ConfValue* value = nullptr;
  HRESULT r = HierLookup(*snap.tree, subPath, valueName, kTypeNumber, &value);
  if (r == GX_OK) *out = value->number;
  return r;
}

HRESULT GXGDSCurrentHierGetText(IGXContext*, const char* subPath, const char* valueName,
                                std::string* out) {
  if (!out) return GXE_POINTER;
  ConfSnapshot snap = ConfStore::Instance().Snapshot();
  const ConfValue* value = nullptr;
  HRESULT r = HierLookup(*snap.tree, subPath, valueName, kTypeText, &value);
  if (r == GX_OK) *out = value->text;
  return r;
}

IGXGDSKey* GXGDSCurrentHierKey(IGXContext*, const char* subPath) {
  KeyPath relative;
  if (!SplitKeyPath(subPath ? subPath : "", &relative)) return nullptr;
  EngineIdentity id = CurrentIdentity();
  if (IGXGDSKey* key = OpenOrNull(Concat(EnginePath(id, id.engine), relative))) return key;
  return OpenOrNull(Concat(InstancePath(id), relative));
}

HRESULT GXGDSCurrentSetLong(IGXContext*, const char* subPath, const char* valueName,
                            unsigned long value) {
  ConfValue number;
  if (HRESULT r = NumberValue(value, &number)) return r;
  return WriteBelow(InstancePath(CurrentIdentity()), subPath, valueName, std::move(number));
}

HRESULT GXGDSCurrentSetString(IGXContext*, const char* subPath, const char* valueName,
                              const char* value) {
  if (!value) return GXE_POINTER;
  return WriteBelow(InstancePath(CurrentIdentity()), subPath, valueName, ConfValue::Text(value));
}

HRESULT GXGDSCurrentEngineSetLong(IGXContext*, const char* subPath, const char* valueName,
                                  unsigned long value) {
  ConfValue number;
  if (HRESULT r = NumberValue(value, &number)) return r;
  EngineIdentity id = CurrentIdentity();
  return WriteBelow(EnginePath(id, id.engine), subPath, valueName, std::move(number));
}

/*
 * Reads settings from the engine's own key first and from the instance's key second, opening them
 * afresh on each lookup. SubKey yields an empty pointer for a missing base, and the value readers
 * take a null key as a missing value, so a lookup needs no checks between its steps. The two typed
 * lookups fall back value by value, whereas OpenHierKey chooses one whole key.
 */
#include "hier_config.h"

#include <vector>

namespace gx::engine {
namespace {

GXPtr<IGXGDSKey> SubKey(IGXGDSKey* base, const char* subPath) {
  GXPtr<IGXGDSKey> key;
  if (base) base->GetSubKey(subPath, key.put());
  return key;
}

}  // namespace

GXPtr<IGXGDSKey> OpenHierKey(const char* subPath) {
  auto engineKey = GXPtr<IGXGDSKey>::Adopt(GXGDSCurrentEngine(nullptr));
  // An engine key that exists is returned whatever values it holds; the instance key is not merged
  // into it.
  if (auto key = SubKey(engineKey.get(), subPath)) return key;
  auto instanceKey = GXPtr<IGXGDSKey>::Adopt(GXGDSCurrent(nullptr));
  return SubKey(instanceKey.get(), subPath);
}

bool ReadKeyText(IGXGDSKey* key, const char* name, std::string* out) {
  if (!key) return false;
  unsigned long type = 0;
  unsigned long size = 0;
  if (key->GetValue(name, &type, nullptr, &size) != GX_OK || type != GX_GDS_TYPE_TEXT || size == 0)
    return false;
  // Another process may rewrite the value between the two reads; a value
  // that grew in between is read again at its new size.
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::vector<char> buffer(size);
    HRESULT hr = key->GetValue(name, &type, buffer.data(), &size);
    if (hr == GX_OK && type == GX_GDS_TYPE_TEXT) {
      out->assign(buffer.data());
      return true;
    }
    if (hr != GXE_GDS_TOOSMALL) return false;
  }
  return false;
}

bool ReadHierText(const char* subPath, const char* name, std::string* out) {
  auto engineKey = GXPtr<IGXGDSKey>::Adopt(GXGDSCurrentEngine(nullptr));
  // An engine value of another type also falls through to the instance here, unlike in
  // ReadHierNumber.
  if (ReadKeyText(SubKey(engineKey.get(), subPath).get(), name, out)) return true;
  auto instanceKey = GXPtr<IGXGDSKey>::Adopt(GXGDSCurrent(nullptr));
  return ReadKeyText(SubKey(instanceKey.get(), subPath).get(), name, out);
}

namespace {

// kMissing when the key or the value is absent.
HierNumber ReadKeyNumber(IGXGDSKey* key, const char* name, uint32_t* out) {
  if (!key) return HierNumber::kMissing;
  unsigned long type = 0;
  unsigned long size = 0;
  if (key->GetValue(name, &type, nullptr, &size) != GX_OK) return HierNumber::kMissing;
  if (type != GX_GDS_TYPE_NUMBER) return HierNumber::kNotANumber;
  uint32_t value = 0;
  // size now tells the room in value, four bytes, and no longer the length the first call
  // reported.
  size = sizeof(value);
  if (key->GetValue(name, &type, &value, &size) != GX_OK || type != GX_GDS_TYPE_NUMBER)
    return HierNumber::kMissing;  // rewritten in between
  *out = value;
  return HierNumber::kFound;
}

}  // namespace

HierNumber ReadHierNumber(const char* subPath, const char* name, uint32_t* out) {
  auto engineKey = GXPtr<IGXGDSKey>::Adopt(GXGDSCurrentEngine(nullptr));
  HierNumber found = ReadKeyNumber(SubKey(engineKey.get(), subPath).get(), name, out);
  // kNotANumber ends the search too, so a mistyped engine value is reported and not hidden by the
  // instance's number.
  if (found != HierNumber::kMissing) return found;
  auto instanceKey = GXPtr<IGXGDSKey>::Adopt(GXGDSCurrent(nullptr));
  return ReadKeyNumber(SubKey(instanceKey.get(), subPath).get(), name, out);
}

}  // namespace gx::engine

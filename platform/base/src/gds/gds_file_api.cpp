// The plain functions about the file and absolute keys.
#include <vector>

#include "conf_store.h"
#include "gds_key.h"
#include "value_copy.h"

using gx::gds::ConfStore;
using gx::gds::GDSKey;

HRESULT GXGDSSetConfigFile(const char* path) {
  ConfStore::Instance().SetPath(path);
  return GX_OK;
}

HRESULT GXGDSGetConfigFile(char* buffer, unsigned long size) {
  if (!buffer || size == 0) return GXE_POINTER;
  return gx::gds::CopyTextCut(ConfStore::Instance().Path(), buffer, size);
}

HRESULT GXGDSRefresh() { return ConfStore::Instance().Refresh(); }

HRESULT GXGDSGetLastError(char* buffer, unsigned long size) {
  std::string message;
  HRESULT status = ConfStore::Instance().LastError(&message);
  if (buffer && size > 0) gx::gds::CopyTextCut(message, buffer, size);
  return status;
}

void GXGDSSetReporter(GXGDSReporter reporter) { ConfStore::Instance().SetReporter(reporter); }

uint64_t GXGDSGeneration() { return ConfStore::Instance().Generation(); }

HRESULT GXGDSGetLocalRoot(IGXGDSKey** out) {
  if (!out) return GXE_POINTER;
  *out = GDSKey::New({});
  return *out ? GX_OK : GXE_OUTOFMEMORY;
}

HRESULT GXGDSOpenKey(const char* absolutePath, IGXGDSKey** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!absolutePath) return GXE_POINTER;
  gx::gds::KeyPath path;
  if (!gx::gds::SplitKeyPath(absolutePath, &path)) return GXE_GDS_INVALID;
  return GDSKey::Open(path, out);
}

HRESULT GXGDSGetKeyValueString(IGXGDSKey* key, const char* valueName, char* buffer,
                               unsigned long size) {
  if (!key || !valueName || !buffer || size == 0) return GXE_POINTER;
  unsigned long type = 0;
  unsigned long length = size;
  HRESULT r = key->GetValue(valueName, &type, buffer, &length);
  if (r == GX_OK && type != GX_GDS_TYPE_TEXT) r = GXE_GDS_WRONGTYPE;
  if (r != GX_OK) buffer[0] = '\0';
  return r;
}

HRESULT GXGDSGetKeyValueText(IGXGDSKey* key, const char* valueName, std::string* out) {
  if (!key || !valueName || !out) return GXE_POINTER;
  unsigned long type = 0;
  unsigned long size = 0;
  HRESULT r = key->GetValue(valueName, &type, nullptr, &size);
  if (r != GX_OK) return r;
  if (type != GX_GDS_TYPE_TEXT || size == 0) return GXE_GDS_WRONGTYPE;
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::vector<char> buffer(size);
    r = key->GetValue(valueName, &type, buffer.data(), &size);
    if (r == GX_OK && type != GX_GDS_TYPE_TEXT) return GXE_GDS_WRONGTYPE;
    if (r == GX_OK) {
      out->assign(buffer.data());
      return GX_OK;
    }
    if (r != GXE_GDS_TOOSMALL) return r;
  }
  return GXE_GDS_TOOSMALL;
}

HRESULT GXGDSGetKeyValueLong(IGXGDSKey* key, const char* valueName, unsigned long* out) {
  if (!key || !valueName || !out) return GXE_POINTER;
  unsigned long type = 0;
  uint32_t number = 0;
  unsigned long length = sizeof number;
  HRESULT r = key->GetValue(valueName, &type, &number, &length);
  if (r == GX_OK && type != GX_GDS_TYPE_NUMBER) return GXE_GDS_WRONGTYPE;
  if (r == GX_OK) *out = number;
  return r;
}

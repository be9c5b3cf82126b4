// PoolManager::GetConfigParams: a pool's settings from the configuration
// directory.
//
// The pool's key is POOLS\<configName, or the pool's name> below the current
// instance's key; an instance without a POOLS key reads CCS0's. When the key
// has a sub-key ENGINES\<ID> for this engine's ID, every value is read from
// that sub-key alone.
#include <iterator>
#include <string>

#include "gx/engine_identity.h"
#include "gx/gds.h"
#include "pool_manager.h"

namespace {

// Where each row of kPoolSettingRows goes, in the rows' order.
constexpr uint32_t PoolSettings::*kFields[] = {
    &PoolSettings::maxPoolSize,   &PoolSettings::steadyPoolSize,  &PoolSettings::maxWait,
    &PoolSettings::unusedMaxLife, &PoolSettings::monitorInterval, &PoolSettings::debugLevel,
};
static_assert(std::size(kFields) == std::size(kPoolSettingRows));

constexpr char kFallbackInstance[] = "CCS0";

std::string InstancePath(const char* instance) { return std::string(GX_GDS_SERVER_ROOT) + "\\" + instance; }

std::string CurrentInstance() {
  char name[256] = {};
  if (GXGetEngineInstance(name, sizeof name) != GX_OK || !name[0]) return kFallbackInstance;
  return name;
}

// The POOLS key and its path, or null (with the path that was looked for).
GXPtr<IGXGDSKey> OpenPools(IGXContext* context, std::string* path) {
  const std::string instance = CurrentInstance();
  *path = InstancePath(instance.c_str()) + "\\POOLS";
  GXPtr<IGXGDSKey> current = GXPtr<IGXGDSKey>::Adopt(GXGDSCurrent(context));
  GXPtr<IGXGDSKey> pools;
  if (current && current->GetSubKey("POOLS", pools.put()) == GX_OK && pools) return pools;
  const std::string fallback = InstancePath(kFallbackInstance) + "\\POOLS";
  if (GXGDSOpenKey(fallback.c_str(), pools.put()) == GX_OK && pools) {
    *path = fallback;
    return pools;
  }
  *path = InstancePath(instance.c_str()) + "/POOLS";
  return {};
}

}  // namespace

HRESULT PoolManager::GetConfigParams(const char* name, const char* configName, PoolSettings* out) {
  if (!out) return GXE_POINTER;
  const char* keyName = configName ? configName : name;
  if (!keyName || !*keyName) return GXE_NOTAVAILABLE;
  GXPtr<IGXContext> context = Context();
  std::string path;
  GXPtr<IGXGDSKey> pools = OpenPools(context.get(), &path);
  if (!pools) {
    Log(GXM_POOL_POOLS_MISSING, path);
    return GXE_NOTAVAILABLE;
  }
  path += "/";
  path += keyName;
  GXPtr<IGXGDSKey> key;
  if (pools->GetSubKey(keyName, key.put()) != GX_OK || !key) {
    Log(GXM_POOL_KEY_MISSING, path);
    return GXE_NOTAVAILABLE;
  }

  GXPtr<IGXGDSKey> engine = GXPtr<IGXGDSKey>::Adopt(GXGDSCurrentEngine(context.get()));
  unsigned long engineId = 0;
  if (engine && GXGDSGetKeyValueLong(engine.get(), "ID", &engineId) == GX_OK) {
    const std::string number = std::to_string(engineId);
    GXPtr<IGXGDSKey> own;
    if (key->GetSubKey(("ENGINES\\" + number).c_str(), own.put()) == GX_OK && own) {
      key = own;
      path += "/ENGINES/" + number;
    }
  }

  bool missing = false;
  for (size_t i = 0; i < std::size(kPoolSettingRows); ++i) {
    const GXSettingRow& row = kPoolSettingRows[i];
    unsigned long value = 0;
    if (GXGDSGetKeyValueLong(key.get(), row.name, &value) == GX_OK) {
      out->*kFields[i] = static_cast<uint32_t>(value);
    } else if (i < kPoolRequiredSettings) {
      Log(GXM_POOL_VALUE_MISSING, path + "/" + row.name);
      out->*kFields[i] = 0;
      missing = true;
    } else {
      out->*kFields[i] = static_cast<uint32_t>(row.defaultValue);
    }
  }
  out->waitSlice = out->maxWait;
  return missing ? GXE_NOTAVAILABLE : GX_OK;
}

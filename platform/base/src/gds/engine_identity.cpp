// The identity the engine host sets, and the key paths derived from it.
#include "gx/engine_identity.h"

#include <mutex>

#include "conf_store.h"
#include "current_paths.h"
#include "gx/gds.h"
#include "value_copy.h"

namespace gx::gds {
namespace {

constexpr const char* kDefaultInstance = "CCS0";

std::mutex g_mutex;
EngineIdentity g_identity{kDefaultInstance, 0};

}  // namespace

EngineIdentity CurrentIdentity() {
  std::lock_guard lock(g_mutex);
  return g_identity;
}

KeyPath ServerRootPath() {
  KeyPath path;
  SplitKeyPath(GX_GDS_SERVER_ROOT, &path);
  return path;
}

KeyPath InstancePath(const EngineIdentity& id) {
  KeyPath path = ServerRootPath();
  path.push_back(id.instance);
  return path;
}

KeyPath EngineDirectoryPath(const EngineIdentity& id) {
  KeyPath path = InstancePath(id);
  path.push_back("ENG");
  return path;
}

KeyPath EnginePath(const EngineIdentity& id, uint32_t engine) {
  KeyPath path = EngineDirectoryPath(id);
  path.push_back(std::to_string(engine));
  return path;
}

}  // namespace gx::gds

using namespace gx::gds;

HRESULT GXSetEngineIdentity(const char* instance, unsigned long engineNumber) {
  std::string name = instance && *instance ? instance : kDefaultInstance;
  if (!IsValidKeyName(name) || engineNumber > UINT32_MAX) return GXE_GDS_INVALID;
  {
    std::lock_guard lock(g_mutex);
    g_identity = EngineIdentity{std::move(name), static_cast<uint32_t>(engineNumber)};
  }
  // The current keys are others now: answers kept by generation are stale.
  gx::gds::ConfStore::Instance().Touch();
  return GX_OK;
}

HRESULT GXGetEngineInstance(char* buffer, unsigned long size) {
  if (!buffer || size == 0) return GXE_POINTER;
  return CopyTextCut(CurrentIdentity().instance, buffer, size);
}

uint32_t GXGetThisEngineNumber() { return CurrentIdentity().engine; }

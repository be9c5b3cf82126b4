/*
 * Finds the service a node names, fills a list with the node's path, time-out and options, and
 * runs the service with it. The suppress flag is tested before the service is looked up, so a
 * suppressed call succeeds even when no such service exists.
 */
#include "dsync_callbacks.h"

#include <cstring>
#include <string>

#include "dsync_node.h"
#include "gx/context_functions.h"
#include "gx/dsync.h"
#include "gx/iids.h"
#include "gx/value.h"

namespace {

// A number of any integer type, or 0.
long NumberOf(uint16_t type, const GXVALUE& value) {
  // A type outside these cases gives 0, which Invoke takes as "not disabled".
  switch (type & GXVT_TYPEMASK) {
    case GXVT_I1: return value.cVal;
    case GXVT_UI1: return value.bVal;
    case GXVT_I2: return value.iVal;
    case GXVT_UI2: return value.uiVal;
    case GXVT_BOOL: return value.boolVal;
    case GXVT_I4: return value.lVal;
    case GXVT_UI4: return static_cast<long>(value.ulVal);
    default: return 0;
  }
}

void SetNumber(IGXValList* list, const char* name, long number) {
  GXVALUE value{};
  value.lVal = static_cast<int32_t>(number);
  GXSetValList(list, name, GXVT_I4, value);
}

}  // namespace

HRESULT GXDSyncCBManager::Invoke(GXDSyncNode* node, bool timedOut) {
  // A null node gives an empty name, so the return below comes before any use of the node.
  const std::string service = node ? node->getCBServiceName() : std::string();
  if (!m_context || service.empty()) return GXE_NOTAVAILABLE;
  GXPtr<IGXValList> list = node->getAttrList();
  if (list) {
    uint16_t type = 0;
    GXVALUE value{};
    if (GXGetValList(list.get(), GX_CB_KEY_DISABLE, &type, &value) == GX_OK) {
      const long disable = NumberOf(type, value);
      // The key goes whatever its value: after a 0 the service runs without it in its list.
      list->RemoveVal(GX_CB_KEY_DISABLE);
      if (disable != 0) return GX_OK;
    }
  }
  GXPtr<IGXDSyncCallback> callback;
  if (GXContextGetObject(m_context.get(), service.c_str(), IID_IGXDSyncCallback, callback.put_void()) != GX_OK ||
      !callback)
    return GXE_NOTAVAILABLE;
  if (!list) list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  if (!list) return GXE_NOTAVAILABLE;
  const char* path = node->getPath();
  const char* slash = std::strrchr(path, '/');
  GXSetValListString(list.get(), GX_CB_KEY_PATH, path);
  // "/a/b" gives "b", "/" gives an empty name, and a path without a slash is its own name.
  GXSetValListString(list.get(), GX_CB_KEY_NODE_NAME, slash ? slash + 1 : path);
  unsigned long timeout = 0, options = 0;
  node->GetTimeout(&timeout);
  node->GetOptions(&options);
  // The cast through 32 bits makes 0xFFFFFFFF arrive as -1 whatever the width of long.
  SetNumber(list.get(), GX_CB_KEY_TIMEOUT, static_cast<long>(static_cast<int32_t>(timeout)));
  SetNumber(list.get(), GX_CB_KEY_TIMEDOUT, timedOut ? 1 : 0);
  SetNumber(list.get(), GX_CB_KEY_FLAGS, static_cast<long>(options));
  return callback->Execute(list.get());
}

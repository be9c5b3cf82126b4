// GXRepositAdmin: named for the cache, declaring its use of the event log.
#include "reposit_admin.h"

#include "gx_reposit.h"
#include "gx/iids.h"

GXRepositAdmin::GXRepositAdmin(GXReposit* cache)
    : GXAdmin("Reposit Basic", "provides data cache service", static_cast<IGXReposit*>(cache), nullptr) {
  AddRel(IID_IGXEventLogClient, IID_IGXEventLog, 0, "for error logging");
}

GXReposit* GXRepositAdmin::Cache() const {
  return static_cast<GXReposit*>(static_cast<IGXReposit*>(Owner()));
}

// GXGMSGroup: the group object callers hold (IGXGMSGroup). It forwards to
// the group's core and stops the core when its last reference goes.
#pragma once

#include <memory>

#include "gms_core.h"
#include "gx/basic.h"
#include "gx/gms.h"
#include "gx/module_glue.h"
#include "gx/object.h"

namespace gx::gms {

// The destructor is private, so a group can live only on the heap and ends through its own
// reference count, not by a delete from outside.
class GXGMSGroup final : public IGXGMSGroup {
 public:
  explicit GXGMSGroup(std::shared_ptr<GroupCore> core) : m_core(std::move(core)) {}

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT Send(uint32_t classMask, uint32_t type, const uint8_t* bytes, uint32_t length, const uint32_t* hosts,
               uint32_t count) override;
  HRESULT SendBuffer(uint32_t classMask, uint32_t type, IGXBuffer* buffer, const uint32_t* hosts,
                     uint32_t count) override;
  HRESULT RegisterClient(uint32_t classMask, uint32_t* clientId) override;
  HRESULT RemoveClient(uint32_t classMask, uint32_t clientId) override;
  HRESULT GetNextBuffer(uint32_t clientId, uint32_t flags, IGXBuffer** buffer, uint32_t* host, uint32_t* port,
                        uint32_t* classMask, uint32_t* type) override;
  HRESULT LookupServer(uint32_t host, uint32_t port, uint32_t* state, uint32_t* lastHeard) override;
  HRESULT EnumServers(uint32_t* cursor, uint32_t* host, uint32_t* port) override;

  GroupCore& Core() { return *m_core; }

 private:
  // Stops the core explicitly, because another holder of the shared_ptr could keep it alive beyond
  // this object. This also runs for a group whose core failed in Setup, since the join then drops
  // its only reference.
  ~GXGMSGroup() { m_core->Stop(); }

  GXBasic m_ref;
  // Declared before m_core, so it is destroyed after this object's hold on the core is gone.
  GXDllLock m_lock;
  std::shared_ptr<GroupCore> m_core;
};

}  // namespace gx::gms

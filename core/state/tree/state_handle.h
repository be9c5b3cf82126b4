// GXState2: a handle on one state node. A view: several handles on one node
// may exist, each with its own cache of the contents and its own look-up of
// the node's application event. Releasing a handle never removes its node.
#pragma once

#include <optional>
#include <string>

#include "gx/basic.h"
#include "gx/dsync.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "gx/state.h"

class GXStateModule2;

class GXState2 final : public IGXState2, public IGXLock {
 public:
  // Null when it cannot be allocated.
  static GXState2* Make(GXStateModule2* module, IGXDSyncNode* node, const char* name);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

  HRESULT GetStateContents(IGXValList** out) override;
  HRESULT SetStateContents(IGXValList* list) override;
  HRESULT SaveState(unsigned long) override;
  HRESULT GetStateChild(const char* name, IGXState2** out) override;
  HRESULT CreateStateChild(const char* name, unsigned long timeout, unsigned long flags, IGXState2** out) override;
  HRESULT DeleteStateChild(const char* name) override;
  HRESULT EnumStateChildren(IGXEnumObject** out) override;
  HRESULT GetStateTimeout(unsigned long* out) override;
  HRESULT GetStateFlags(unsigned long* out) override;
  HRESULT GetStateName(char* buffer, unsigned long length) override;
  HRESULT GetStateChildCount(unsigned long flags, unsigned long* out) override;
  HRESULT CreateStateChildWithCB(const char* name, unsigned long timeout, unsigned long flags, char* eventName,
                                 unsigned long cbWhenFlag, IGXState2** out) override;
  HRESULT CreateStateChildWithCBService(const char* name, unsigned long timeout, unsigned long flags,
                                        IGXValList* data, char* service, unsigned long cbWhenFlag,
                                        IGXState2** out) override;

  HRESULT Lock(unsigned long mode, uint8_t* data, unsigned long length) override;
  HRESULT Unlock(unsigned long mode, uint8_t* data, unsigned long length) override;
  HRESULT ChangeMode(unsigned long from, unsigned long to, uint8_t* data, unsigned long length) override;

  IGXDSyncNode* Node() const { return m_node.get(); }

 private:
  GXState2(GXStateModule2* module, IGXDSyncNode* node, std::string name);
  ~GXState2() = default;
  // Reads the hidden key of `list` as the event name, once per handle.
  void LookUpEvent(IGXValList* list);
  HRESULT ChildHandle(const char* name, GXPtr<IGXState2>* out);

  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<IGXModuleState2> m_module;
  GXStateModule2* m_owner;
  GXPtr<IGXDSyncNode> m_node;
  std::string m_name;
  std::optional<std::string> m_event;
  bool m_eventLookedUp = false;
  GXPtr<IGXValList> m_cache;
};

// A name the state calls accept: not null, 1 to GXSTATE_NAME_MAX characters.
bool GXStateNameFits(const char* name);

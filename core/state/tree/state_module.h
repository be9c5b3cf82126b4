// GXStateModule2: the state tree module. It keeps nothing of its own: each
// state is a handle (GXState2) on a node of the synchroniser's tree. It is
// also the callback service of nodes made with an application event: their
// callback triggers that event through the application event manager.
#pragma once

#include "gx/dsync.h"
#include "gx/module_base.h"
#include "gx/state.h"

inline constexpr GXModuleName kStateNames[] = {
    {GX_MODULESTATE2_NAME, &IID_IGXModuleState2},
};
inline constexpr GXModuleSurface kStateSurface{
    .ownIid = &IID_IGXModuleState2,
    .names = kStateNames,
    .msgDB = "gxstate",
    .eventLog = true,
};

class GXStateModule2 final : public GXModuleBase<IGXModuleState2>, public IGXDSyncCallback {
 public:
  GXStateModule2() : GXModuleBase(kStateSurface) {}

  // Both bases' slots of the same names are the module's.
  HRESULT QueryInterface(const GUID& iid, void** out) override { return GXModuleBase::QueryInterface(iid, out); }
  unsigned long AddRef() override { return GXModuleBase::AddRef(); }
  unsigned long Release() override { return GXModuleBase::Release(); }
  HRESULT Init(IGXObject* argument) override { return GXModuleBase::Init(argument); }
  HRESULT Uninit(IGXObject* argument) override { return GXModuleBase::Uninit(argument); }

  HRESULT GetStateTree(const char* name, unsigned long flags, IGXState2** out) override;
  HRESULT Execute(IGXValList* list) override;

  void Log(unsigned long id, const char* first = nullptr, const char* second = nullptr);

 private:
  ~GXStateModule2() override = default;
  IUnknown* Face(const GUID& iid) override;
};

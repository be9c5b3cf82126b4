/*
 * Opens or creates named nodes below the synchroniser's root and hands each out as a GXState2
 * handle, and turns a node's callback into an application event. The two meet in the data list: a
 * node made with an event carries its name under a hidden key, which Execute reads when the
 * synchroniser calls back.
 */
#include "state_module.h"

#include "gx/appevents.h"
#include "gx/context_functions.h"
#include "gx/log_args.h"
#include "state_handle.h"

IUnknown* GXStateModule2::Face(const GUID& iid) {
  if (iid == IID_IGXDSyncCallback) return static_cast<IGXDSyncCallback*>(this);
  return nullptr;
}

void GXStateModule2::Log(unsigned long id, const char* first, const char* second) {
  GXLogMsg(EventLog().get(), MsgDB(), id, GX_SEV_ERROR, 1, first ? first : "", second ? second : "");
}

HRESULT GXStateModule2::GetStateTree(const char* name, unsigned long flags, IGXState2** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (name && !GXStateNameFits(name)) return GXE_POINTER;
  GXPtr<IGXContext> context = Context();
  GXPtr<IGXModuleDSync> dsync;
  if (!context ||
      GXContextGetObject(context.get(), GX_MODULEDSYNC_NAME, IID_IGXModuleDSync, dsync.put_void()) != GX_OK ||
      !dsync) {
    Log(GXE_STATE_NODSYNC);
    return GXE_OUTOFMEMORY;
  }
  IGXDSyncNode* found = nullptr;
  dsync->GetRootNode(nullptr, &found);
  GXPtr<IGXDSyncNode> root = GXPtr<IGXDSyncNode>::Adopt(found);
  // The root node is held by its own reference, so the module reference can go before the
  // look-ups.
  dsync.reset();
  if (!root) {
    Log(GXE_STATE_NOROOT);
    return GXE_OUTOFMEMORY;
  }
  found = nullptr;
  HRESULT hr = root->GetNode(name, 0, &found);
  GXPtr<IGXDSyncNode> node = GXPtr<IGXDSyncNode>::Adopt(found);
  if (hr != GX_OK || !node) {
    // Another thread or engine may make the tree meanwhile: ask again.
    found = nullptr;
    // The flags count only here; a tree that already exists keeps its own options.
    hr = root->CreateChildNode(name, nullptr, 0, GXStateFlagsToOptions(flags), &found);
    node = GXPtr<IGXDSyncNode>::Adopt(found);
    if (hr != GX_OK || !node) {
      found = nullptr;
      hr = root->GetNode(name, 0, &found);
      node = GXPtr<IGXDSyncNode>::Adopt(found);
    }
  }
  if (hr != GX_OK || !node) {
    Log(GXE_STATE_NOTREE, name);
    return GXE_OUTOFMEMORY;
  }
  GXState2* handle = GXState2::Make(this, node.get(), name);
  if (!handle) return GXE_OUTOFMEMORY;
  *out = handle;
  return GX_OK;
}

HRESULT GXStateModule2::Execute(IGXValList* list) {
  std::string event;
  if (!GXHiddenName(list, GX_STATE_CB_AE_KEY, &event)) {
    Log(GXE_STATE_NOEVENTKEY);
    return GXE_STATE_NOEVENTKEY;
  }
  // The list goes on to the event, which should see neither the hidden key nor synchroniser option
  // bits; both are changed in the caller's list itself.
  list->RemoveVal(GX_STATE_CB_AE_KEY);
  int32_t options = 0;
  if (GXGetValListInt(list, GX_CB_KEY_FLAGS, &options) == GX_OK)
    GXSetValListInt(list, GX_CB_KEY_FLAGS, static_cast<int32_t>(GXStateOptionsToFlags(static_cast<uint32_t>(options))));
  GXPtr<IGXContext> context = Context();
  GXPtr<IGXAppEventMgr> events;
  HRESULT hr = context ? GXContextGetAppEventMgr(context.get(), events.put()) : GXE_NOTAVAILABLE;
  // Success without a manager would lead to a call through null below.
  if (hr == GX_OK && !events) hr = GXE_NOTAVAILABLE;
  if (hr == GX_OK) hr = events->TriggerEvent(event.c_str(), list, 0);
  if (hr != GX_OK) Log(GXE_STATE_NOTRIGGER, event.c_str());
  return hr;
}

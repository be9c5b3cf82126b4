// The synchroniser's module started LOCAL on a context of its own, on a
// driven clock, for the benchmarks that drive its module and nodes directly.
#pragma once

#include <memory>
#include <string>

#include "dsync_module.h"
#include "dsync_node.h"
#include "gx/context_functions.h"
#include "gx/eventlog.h"
#include "gx/eventmgr.h"
#include "gx/gds.h"
#include "gx/thread.h"
#include "gx/value.h"

// The module started LOCAL on a context of its own.
struct Synchroniser {
  Synchroniser() {
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    clock = std::make_shared<GXManualClock>();
    GXCreateModuleThread(threads.put(), clock);
    GXCreateEventMgr(events.put(), clock);
    log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture());
    context->SetObject("IID_IGXModuleThread", 0, 0, 0, threads.get(), 0, 0, 0);
    context->SetObject("IID_IGXEventMgr", 0, 0, 0, events.get(), 0, 0, 0);
    context->SetObject("IID_IGXEventLog", 0, 0, 0, log.get(), 0, 0, 0);
    module = GXPtr<GXDSyncModule>::Adopt(new GXDSyncModule());
    module->SetClock(clock);
    module->Init(context.get());
    module->Startup();
    IGXDSyncNode* r = nullptr;
    module->GetRootNode(nullptr, &r);
    root = GXPtr<IGXDSyncNode>::Adopt(r);
  }
  ~Synchroniser() {
    root.reset();
    module->Uninit(nullptr);
    context->RemoveObject(GX_MODULEDSYNC_NAME);
    context->RemoveObject(GX_DSYNCPROT_NAME);
    module.reset();
  }
  GXPtr<IGXDSyncNode> Make(const std::string& name, unsigned long timeout, IGXValList* attrs = nullptr) {
    IGXDSyncNode* out = nullptr;
    root->CreateChildNode(name.c_str(), attrs, timeout, GXDSYNC_OPT_DISTRIB, &out);
    return GXPtr<IGXDSyncNode>::Adopt(out);
  }
  GXPtr<IGXContext> context;
  std::shared_ptr<GXManualClock> clock;
  GXPtr<IGXModuleThread> threads;
  GXPtr<IGXEventMgr> events;
  GXPtr<GXEventLogCapture> log;
  GXPtr<GXDSyncModule> module;
  GXPtr<IGXDSyncNode> root;
};

// One member of a group in a test or benchmark process: a context of its own
// with the thread service and the event manager, and the group messaging
// module started on it (several members may share the process, each joining
// the same group under its own address).
#pragma once

#include "gms_module.h"
#include "gx/context_functions.h"
#include "gx/eventmgr.h"
#include "gx/thread.h"

struct GMSMember {
  GMSMember() {
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    GXPtr<IGXModuleThread> threads;
    GXCreateModuleThread(threads.put());
    context->SetObject("IID_IGXModuleThread", 0, 0, 0, threads.get(), 0, 0, 0);
    GXPtr<IGXEventMgr> events;
    GXCreateEventMgr(events.put());
    context->SetObject("IID_IGXEventMgr", 0, 0, 0, events.get(), 0, 0, 0);
    module = GXPtr<GXGMSModule>::Adopt(new GXGMSModule());
    module->Init(context.get());
  }
  ~GMSMember() {
    module->Uninit(context.get());
    module.reset();
    context.reset();
  }
  GMSMember(const GMSMember&) = delete;
  GMSMember& operator=(const GMSMember&) = delete;

  GXPtr<IGXContext> context;
  GXPtr<GXGMSModule> module;
};

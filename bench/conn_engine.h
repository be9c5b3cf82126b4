// An engine's connection manager for the connection benchmarks: a context
// with an event manager, a connection environment with a fixed key, and the
// manager; ReceiveOnEach keeps a receive thread in RecvBuffer on each
// connection made, as the protocol manager does.
#pragma once

#include <memory>
#include <thread>

#include "conn_mgr.h"
#include "gx/context_functions.h"
#include "gx/eventmgr.h"

namespace benchconn {

using namespace gx::conn;

struct Engine {
  Engine() {
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    GXCreateEventMgr(events.put());
    context->SetObject("IID_IGXEventMgr", 0, 0, 0, events.get(), 0, 0, 0);
    env = std::make_shared<ConnEnvironment>();
    env->key.assign(32, 0x5A);
    env->SetContext(context);
    manager = GXPtr<GXConnMgr>::Adopt(new GXConnMgr(env));
  }
  // On the requesting side, a receive thread in RecvBuffer on every
  // connection made, as the protocol manager keeps one on each: it takes the
  // reader's place when it is free, and hands the answers it reads to their
  // requesters.
  void ReceiveOnEach() {
    unsigned long cookie;
    manager->AddNotify(&receivers, 0, 0, 0, &cookie);
  }
  struct Receivers final : IGXNotify {
    HRESULT QueryInterface(const GUID&, void**) override { return GXE_NOINTERFACE; }
    unsigned long AddRef() override { return 2; }
    unsigned long Release() override { return 1; }
    HRESULT OnNotify(IGXObject*, unsigned long kind, unsigned long object, unsigned long, unsigned long) override {
      if (kind != GXCONN_NOTIFY_CONN) return GX_OK;
      auto conn = GXPtr<IGXConn>::Adopt(reinterpret_cast<IGXConn*>(object));
      std::thread([conn] {
        for (;;) {
          unsigned long first, type, key;
          GXPtr<IGXBuffer> message;
          if (conn->RecvBuffer(&first, &type, &key, message.put()) != GX_OK) return;
        }
      }).detach();
      return GX_OK;
    }
  } receivers;
  GXPtr<IGXContext> context;
  GXPtr<IGXEventMgr> events;
  std::shared_ptr<ConnEnvironment> env;
  GXPtr<GXConnMgr> manager;
};

}  // namespace benchconn

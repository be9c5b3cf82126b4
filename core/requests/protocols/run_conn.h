// The protocol manager's threads: GXRunConn receives on one connection and
// dispatches each message; GXRunConnAccept keeps one listener accepting.
// Each object is made by Fork, lives on its thread and is destroyed by its
// thread procedure; it counts what it holds.
#pragma once

#include <memory>

#include "conn_threads.h"
#include "gx/connmgr.h"
#include "gx/ptr.h"
#include "gx/thread.h"
#include "prot_mgr.h"

// Tries of the accept thread's connection to its own engine at start; the
// pause after try i is (1099 + 100 i) / 1000 whole seconds.
inline constexpr int kSelfConnectTries = 20;

class GXRunConn {
 public:
  static HRESULT Fork(GXProtMgr* manager, IGXConn* conn);
  // IGXProtHandOff: from a protocol on the thread that is dispatching a
  // message of `conn`.
  static HRESULT HandOff(IGXConn* conn);
  // Receives until the connection fails (the result of the last receive),
  // or until, handed off, it waits idle in vain.
  HRESULT Main();

 private:
  static unsigned long Proc(void* argument);
  // False when the thread is to end.
  bool AwaitTurn();
  GXPtr<GXProtMgr> m_manager;
  GXPtr<IGXConn> m_conn;
  GXPtr<IGXThread> m_thread;
  std::shared_ptr<GXConnThreads> m_threads = std::make_shared<GXConnThreads>();
  bool m_handedOff = false;
  GXProtMgr::SnapshotCache m_protocols;  // this thread's last look at the protocol list
};

class GXRunConnAccept {
 public:
  static HRESULT Fork(GXProtMgr* manager, IGXConnAccept* listener);
  // Accepts until the listener fails and gives that failure;
  // GXE_CONN_CLOSED when it was closed on purpose.
  HRESULT Main();

 private:
  static unsigned long Proc(void* argument);
  void ConnectToSelf();
  GXPtr<GXProtMgr> m_manager;
  GXPtr<IGXConnAccept> m_listener;
  GXPtr<IGXThread> m_thread;
};

#include "admin_conns.h"
#include "tls_front.h"

#include <thread>

#include "deploy_data.h"
#include "gx/iids.h"
#include "request_frame.h"
#include "tas_messages.h"
#include "tas_state.h"

namespace gx::tas {

void RunAccept(IGXConnAccept* listener) {
  auto owned = GXPtr<IGXConnAccept>::Adopt(listener);
  for (;;) {
    GXPtr<IGXConn> conn;
    if (owned->Accept(conn.put()) != GX_OK || !conn) {
      if (!g_tas.stopping) TasLog(MSG_TAS_ACCEPT_ENDED, GX_SEV_INFO);
      return;
    }
    IGXConn* handed = conn.detach();
    try {
      std::thread([handed] { RunInboundConn(handed); }).detach();
    } catch (const std::system_error&) {
      handed->Close();
      handed->Release();
    }
  }
}

void RunInboundConn(IGXConn* conn) {
  auto owned = GXPtr<IGXConn>::Adopt(conn);
  if (!owned) return;
  ClientState client;
  GXPtr<IGXConnPeer> peer;
  if (owned->QueryInterface(IID_IGXConnPeer, peer.put_void()) == GX_OK && peer)
    peer->GetPeer(&client.address, &client.port, &client.keyProven);
  // A client of the TLS front: its own address, and that it came over TLS.
  uint32_t behind = 0;
  bool tls = false;
  if (client.address == 0x7F000001 && ServerTlsFront().ClientOf(client.port, &behind, &tls)) {
    client.address = behind;
    client.tls = tls;
  }
  for (;;) {
    unsigned long first = 0, type = 0, id = 0;
    GXPtr<IGXBuffer> message;
    if (owned->RecvBuffer(&first, &type, &id, message.put()) != GX_OK) break;
    if (!message) continue;
    std::lock_guard<std::recursive_mutex> hold(g_tas.clientLock);
    if (g_tas.stopping) break;
    ProcessIncomingRequest(owned.get(), first, type, id, message.get(), &client);
  }
  // A running deployment action keeps the connection's state until it ends.
  if (client.deploy) client.deploy->Wait();
  client.cred.reset();
  owned->Close();
}

}  // namespace gx::tas

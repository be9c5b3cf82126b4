#include "admin_conns.h"
#include "tls_front.h"

#include <thread>

#include "deploy_data.h"
#include "gx/iids.h"
#include "request_frame.h"
#include "tas_messages.h"
#include "client_roster.h"
#include "tas_state.h"

namespace gx::tas {

ClientState IdentifyClient(IGXConn* conn) {
  ClientState client;
  GXPtr<IGXConnPeer> peer;
  if (conn->QueryInterface(IID_IGXConnPeer, peer.put_void()) == GX_OK && peer)
    peer->GetPeer(&client.address, &client.port, &client.keyProven);
  uint32_t behind = 0;
  bool tls = false;
  if (client.address == 0x7F000001 && ServerTlsFront().ClientOf(client.port, &behind, &tls)) {
    client.address = behind;
    client.tls = tls;
  }
  return client;
}

bool ServeOne(IGXConn* conn, ClientState* client, bool counted, unsigned long first, unsigned long type,
              unsigned long id, IGXBuffer* message) {
  {
    std::lock_guard<RequestLock> hold(g_tas.clientLock);
    if (g_tas.stopping) return false;
    ProcessIncomingRequest(conn, first, type, id, message, client);
  }
  if (counted) ClientConnections().Idle(conn, static_cast<bool>(client->cred));
  return true;
}

void EndClient(ClientState* client) {
  if (client->deploy) client->deploy->Wait();
  client->deploy.reset();
  client->cred.reset();
}

namespace {

void Serve(IGXConn* conn, ClientState client) {
  auto owned = GXPtr<IGXConn>::Adopt(conn);
  // A key holder (an engine, a peer server) is no client of the roster.
  const bool counted = !client.keyProven;
  for (;;) {
    unsigned long first = 0, type = 0, id = 0;
    GXPtr<IGXBuffer> message;
    if (owned->RecvBuffer(&first, &type, &id, message.put()) != GX_OK) break;
    if (!message) continue;
    if (counted) ClientConnections().Busy(owned.get());
    if (!ServeOne(owned.get(), &client, counted, first, type, id, message.get())) break;
  }
  if (counted) ClientConnections().Leave(owned.get());
  EndClient(&client);
  owned->Close();
}

}  // namespace

void RunAccept(IGXConnAccept* listener) {
  auto owned = GXPtr<IGXConnAccept>::Adopt(listener);
  for (;;) {
    GXPtr<IGXConn> conn;
    if (owned->Accept(conn.put()) != GX_OK || !conn) {
      if (!g_tas.stopping) TasLog(MSG_TAS_ACCEPT_ENDED, GX_SEV_INFO);
      return;
    }
    ClientState client = IdentifyClient(conn.get());
    if (!client.keyProven && !ClientConnections().Admit(conn.get(), client.address)) {
      conn->Close();
      continue;
    }
    IGXConn* handed = conn.detach();
    try {
      std::thread([handed, client] { Serve(handed, client); }).detach();
    } catch (const std::system_error&) {
      if (!client.keyProven) ClientConnections().Leave(handed);
      handed->Close();
      handed->Release();
    }
  }
}

void RunInboundConn(IGXConn* conn) {
  if (!conn) return;
  ClientState client = IdentifyClient(conn);
  if (!client.keyProven && !ClientConnections().Admit(conn, client.address)) {
    conn->Close();
    conn->Release();
    return;
  }
  Serve(conn, client);
}

}  // namespace gx::tas

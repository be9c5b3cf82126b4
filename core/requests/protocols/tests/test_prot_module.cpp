// A module for the two-engine tests: its protocols of kinds 4, 6 and 8 write
// one line per message to the file named by GX_PROT_TRACE ("<kind> <text>",
// and "broken" for each broken-connection notice). A kind-4 "ping:<n>" is
// answered on its connection with a kind-6 "pong:<n>". A kind-8 message
// turns break detection on for its connection, as the synchroniser does,
// and is traced with the engine its connection proved to be: "8 <text>
// from <a.b.c.d>:<port>" (or "from none"). A kind-4 "relay:<a.b.c.d>:<port>:<n>"
// makes this engine connect to that engine and send it kind 4 "ping:<n>"
// and kind 8 "sync:<n>", traced as "relay <n> to <a.b.c.d>:<port>" (the
// engine the new connection proved) or "relay <n> failed". With
// GX_PROT_PEER_PORT set, the module connects to that engine (on
// GX_PROT_PEER_HOST, loopback by default) once this engine runs and sends,
// in order: kind 4 "ping:1", kind 6 "req:1", kind 8 "sync:1", a message of
// kind 12 (which nobody takes), kind 4 "ping:2".
#include <arpa/inet.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gx/connmgr.h"
#include "gx/context_functions.h"
#include "gx/iids.h"
#include "gx/module.h"
#include "gx/module_glue.h"
#include "gx/object.h"
#include "gx/protmgr.h"
#include "gx/ptr.h"
#include "gx/value.h"

namespace {

constexpr GUID CLSID_TestProt = GX_GUID(0x5A3E0050, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x50);

std::mutex traceMutex;

void Trace(const std::string& line) {
  const char* path = std::getenv("GX_PROT_TRACE");
  if (!path || !*path) return;
  std::lock_guard<std::mutex> hold(traceMutex);
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

std::string TextOf(IGXBuffer* buffer) {
  if (!buffer || !buffer->GetAddress()) return "";
  return std::string(reinterpret_cast<const char*>(buffer->GetAddress()), buffer->GetSize());
}

HRESULT SendText(IGXConn* conn, unsigned long kind, const std::string& text) {
  return conn->Send(GXCONN_ONEWAY, GXProtType(kind, 1), 0, reinterpret_cast<const uint8_t*>(text.data()),
                    text.size(), 0);
}

std::string EngineName(unsigned long host, unsigned short port) {
  in_addr address{htonl(static_cast<uint32_t>(host))};
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address, text, sizeof text);
  return std::string(text) + ":" + std::to_string(port);
}

std::string PeerOf(IGXConn* conn) {
  unsigned long host = 0;
  unsigned short port = 0;
  return conn->GetPeerEngine(&host, &port) == GX_OK ? EngineName(host, port) : "none";
}

// "relay:<a.b.c.d>:<port>:<n>", on a thread of its own (the receive thread
// must not wait for a connection).
void Relay(GXPtr<IGXConnMgr> connections, std::string order) {
  const size_t hostEnd = order.find(':', 6), portEnd = order.find(':', hostEnd + 1);
  if (hostEnd == std::string::npos || portEnd == std::string::npos) return;
  const std::string n = order.substr(portEnd + 1);
  in_addr host{};
  if (inet_pton(AF_INET, order.substr(6, hostEnd - 6).c_str(), &host) != 1) return;
  const auto port = static_cast<unsigned short>(std::atoi(order.substr(hostEnd + 1, portEnd - hostEnd - 1).c_str()));
  GXPtr<IGXConn> conn;
  unsigned short made = 0;
  if (connections->MakeConn(ntohl(host.s_addr), port, conn.put(), &made) != GX_OK || !conn) {
    Trace("relay " + n + " failed");
    return;
  }
  Trace("relay " + n + " to " + PeerOf(conn.get()));
  SendText(conn.get(), GXPROT_KIND_ADMIN, "ping:" + n);
  SendText(conn.get(), GXPROT_KIND_DSYNC, "sync:" + n);
}

class TestProt final : public IGXProt {
 public:
  TestProt(unsigned long kind, GXPtr<IGXConnMgr> connections) : m_kind(kind), m_connections(std::move(connections)) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXProt, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT OnRecvBuffer(IGXConn* conn, unsigned long, unsigned long type, unsigned long, IGXBuffer* buffer,
                       unsigned long) override {
    if (type == GXPROT_CONN_BROKEN) {
      Trace("broken");
      return GX_OK;
    }
    std::string text = TextOf(buffer);
    if (m_kind == GXPROT_KIND_DSYNC) {
      conn->ConnBreakDetection(1);
      Trace("8 " + text + " from " + PeerOf(conn));
      return GX_OK;
    }
    Trace(std::to_string(m_kind) + " " + text);
    if (m_kind == GXPROT_KIND_ADMIN && text.rfind("ping:", 0) == 0)
      return SendText(conn, GXPROT_KIND_REQ, "pong:" + text.substr(5));
    if (m_kind == GXPROT_KIND_ADMIN && text.rfind("relay:", 0) == 0 && m_connections)
      std::thread(Relay, m_connections, text).detach();
    return GX_OK;
  }

 private:
  ~TestProt() = default;
  const unsigned long m_kind;
  GXPtr<IGXConnMgr> m_connections;
  GXDllLock m_lock;
  GXBasic m_ref;
};

class TestProtModule final : public IGXModule {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXModule, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT Init(IGXObject* argument) override {
    m_context = GXPtr<IGXContext>::Adopt(GXGetContext(argument));
    if (GXContextGetObject(m_context.get(), GX_PROTMGR_NAME, IID_IGXProtMgr, m_protocols.put_void()) != GX_OK)
      return GX_OK;
    GXPtr<IGXConnMgr> connections;
    GXContextGetObject(m_context.get(), GX_CONNMGR_NAME, IID_IGXConnMgr, connections.put_void());
    for (unsigned long kind : {GXPROT_KIND_ADMIN, GXPROT_KIND_REQ, GXPROT_KIND_DSYNC}) {
      auto protocol = GXPtr<TestProt>::Adopt(new TestProt(kind, connections));
      unsigned long cookie = 0;
      m_protocols->AddProt(protocol.get(), kind, 0, 0, &cookie);
      m_cookies.push_back(cookie);
    }
    if (const char* port = std::getenv("GX_PROT_PEER_PORT")) {
      in_addr host{htonl(0x7F000001)};
      if (const char* named = std::getenv("GX_PROT_PEER_HOST")) inet_pton(AF_INET, named, &host);
      if (connections)
        std::thread(SendToPeer, connections, ntohl(host.s_addr), static_cast<unsigned short>(std::atoi(port))).detach();
    }
    return GX_OK;
  }
  HRESULT Uninit(IGXObject*) override {
    if (m_protocols)
      for (unsigned long cookie : m_cookies) m_protocols->DelProt(cookie);
    m_protocols.reset();
    m_context.reset();
    return GX_OK;
  }

 private:
  static void SendToPeer(GXPtr<IGXConnMgr> connections, uint32_t host, unsigned short port) {
    GXPtr<IGXConn> conn;
    for (int tries = 0; tries < 100; ++tries) {
      unsigned short made = 0;
      if (connections->MakeConn(host, port, conn.put(), &made) == GX_OK && conn) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!conn) {
      Trace("no connection");
      return;
    }
    SendText(conn.get(), GXPROT_KIND_ADMIN, "ping:1");
    SendText(conn.get(), GXPROT_KIND_REQ, "req:1");
    SendText(conn.get(), GXPROT_KIND_DSYNC, "sync:1");
    SendText(conn.get(), 12, "odd");
    SendText(conn.get(), GXPROT_KIND_ADMIN, "ping:2");
  }

  ~TestProtModule() = default;
  GXPtr<IGXContext> m_context;
  GXPtr<IGXProtMgr> m_protocols;
  std::vector<unsigned long> m_cookies;
  GXDllLock m_lock;
  GXBasic m_ref;
};

using GXCFTestProtModule = GXInlineFactory<TestProtModule>;

}  // namespace

GX_MODULE_ENTRY_INLINE(CLSID_TestProt, GXCFTestProtModule)

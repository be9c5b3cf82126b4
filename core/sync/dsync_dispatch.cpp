// The dispatcher of kind-8 messages: the checks every message passes (its
// arguments, its kind, the sender rules of its subtype) before the table of
// the subtypes served (dsync_routes.cpp) handles it.
#include <cstdio>
#include <string>

#include "dsync_messages.h"
#include "dsync_module.h"
#include "dsync_routes.h"
#include "dsync_wire.h"
#include "gx/bigendian.h"
#include "gx/conn.h"
#include "gx/protmgr.h"

namespace {

// Who may send a subtype. `named`: the payload names its sender at
// `at` (host, port), which must be the engine the connection proved.
// `from`: anyone, only the Primary this engine records, or (at the
// Primary) only a member it lists and (elsewhere) only the Primary.
enum class From : uint8_t { kAny, kPrimary, kMember };
struct SenderRule {
  bool named;
  uint8_t at;
  From from;
  bool request;  // sent with a reply awaited
};

constexpr SenderRule kNone{false, 0, From::kAny, false};

constexpr SenderRule RuleOf(uint32_t subtype) {
  switch (subtype) {
    case GXDSYNC_MSG_CONNECT: return {true, 0, From::kAny, true};
    case GXDSYNC_MSG_SENDSTATUS: return {false, 0, From::kAny, true};
    case GXDSYNC_MSG_GETDATA:
    case GXDSYNC_MSG_CREATE_CHILDNODE:
    case GXDSYNC_MSG_GET_WRTOKEN:
    case GXDSYNC_MSG_REMOVE_NODE: return {true, 0, From::kAny, true};
    case GXDSYNC_MSG_RECLAIM_WRTOKEN:
    case GXDSYNC_MSG_RECLAIM_RDTOKEN:
    case GXDSYNC_MSG_NODE_REMOVED:
    case GXDSYNC_MSG_NEW_BACKUP_LIST:
    case GXDSYNC_MSG_NEW_SEC_LIST:
    case GXDSYNC_MSG_NEW_CLIENT_LIST:
    case GXDSYNC_MSG_MEM_BUNDLE:
    case GXDSYNC_MSG_PERS_BUNDLE:
    case GXDSYNC_MSG_NODE_BUNDLE:
    case GXDSYNC_MSG_NEW_PERS_GEN_NUM: return {false, 0, From::kPrimary, false};
    case GXDSYNC_MSG_NOMINATE_BACKUP: return {true, 0, From::kPrimary, false};
    case GXDSYNC_MSG_WRTOKEN_RLNQSHD:
    case GXDSYNC_MSG_RDTOKEN_RLNQSHD:
    case GXDSYNC_MSG_NODE_FLUSH:
    case GXDSYNC_MSG_UPDATE_ACCSTIME:
    case GXDSYNC_MSG_ADD_CHILD:
    case GXDSYNC_MSG_DEL_CHILD: return {false, 0, From::kMember, false};
    case GXDSYNC_MSG_PROMOTION_POLL:
    case GXDSYNC_MSG_NEW_PRIMARY:
    case GXDSYNC_MSG_GOT_NEW_PRIMARY: return {true, 0, From::kAny, false};
    case GXDSYNC_MSG_PROMOTION_VOTE: return {false, 0, From::kAny, false};  // named only in a vote of 0
    default: return kNone;
  }
}

// A flush and a node to a backup may come one-way or as a request.
constexpr bool OneWayOrAsked(uint32_t subtype) {
  return subtype == GXDSYNC_MSG_NODE_FLUSH || subtype == GXDSYNC_MSG_NODE_BUNDLE;
}

std::string Address(uint32_t host, uint32_t port) {
  char text[32];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u:%u", host >> 24, (host >> 16) & 0xFF, (host >> 8) & 0xFF,
                host & 0xFF, port);
  return text;
}

constexpr size_t kRefusedKept = 4096;

}  // namespace

bool GXDSyncModule::SenderAllowed(IGXConn* conn, uint32_t subtype, const uint8_t* payload, size_t length) {
  unsigned long host = 0;
  unsigned short port = 0;
  const bool engine = conn->GetPeerEngine(&host, &port) == GX_OK && port != 0;
  const std::string peer = engine ? Address(static_cast<uint32_t>(host), port) : std::string("no engine");
  // The Primary notes the second it last heard from one of its members.
  if (engine && (m_mode.load() & GXDSYNC_MODE_PRIMARY)) {
    const long now = Now();
    if (now != m_lastHeard.load() && IsConnected(static_cast<uint32_t>(host), port)) m_lastHeard = now;
  }
  char why[200];
  // A tool or an administration client asks for the status, nothing else.
  if (!engine) {
    if (subtype == GXDSYNC_MSG_SENDSTATUS) return true;
    std::snprintf(why, sizeof why, "subtype %u from a connection that declares no engine", subtype);
    RefuseSender(conn, subtype, why);
    return false;
  }
  SenderRule rule = RuleOf(subtype);
  if (subtype == GXDSYNC_MSG_PROMOTION_VOTE && length >= 4 && gx::be::get32(payload) == 0) {
    rule.named = true;
    rule.at = 4;
  }
  if (rule.named) {
    if (length < rule.at + 8u) {
      std::snprintf(why, sizeof why, "subtype %u from %s is too short to name its sender", subtype, peer.c_str());
      RefuseSender(conn, subtype, why);
      return false;
    }
    const uint32_t claimedHost = gx::be::get32(payload + rule.at);
    const uint32_t claimedPort = gx::be::get32(payload + rule.at + 4);
    if (claimedHost != host || claimedPort != port) {
      std::snprintf(why, sizeof why, "subtype %u from %s names %s as its sender", subtype, peer.c_str(),
                    Address(claimedHost, claimedPort).c_str());
      RefuseSender(conn, subtype, why);
      return false;
    }
  }
  if (rule.from == From::kAny) return true;
  uint32_t primaryHost = 0, primaryPort = 0;
  GetPrimary(&primaryHost, &primaryPort);
  const bool fromPrimary = primaryPort != 0 && primaryHost == host && primaryPort == port;
  bool allowed = fromPrimary;
  if (rule.from == From::kMember && OnPrimary()) allowed = IsConnected(static_cast<uint32_t>(host), port) != 0;
  if (allowed) return true;
  std::snprintf(why, sizeof why, "subtype %u from %s, which is not %s", subtype, peer.c_str(),
                rule.from == From::kPrimary ? "the Primary" : "a member");
  RefuseSender(conn, subtype, why);
  return false;
}

void GXDSyncModule::RefuseSender(IGXConn* conn, uint32_t subtype, const char* why) {
  {
    std::lock_guard<std::mutex> hold(m_refusedMutex);
    if (m_refused.size() >= kRefusedKept) m_refused.clear();
    if (!m_refused.insert({conn, subtype}).second) return;
  }
  Log(GXMSG_DSYNC_BAD_SENDER, GX_SEV_WARNING, why);
}

void GXDSyncModule::ForgetSender(IGXConn* conn) {
  std::lock_guard<std::mutex> hold(m_refusedMutex);
  for (auto it = m_refused.begin(); it != m_refused.end();) it = it->first == conn ? m_refused.erase(it) : ++it;
}

void GXDSyncModule::RefuseMessage(IGXConn* conn, uint32_t subtype, const char* field) {
  {
    std::lock_guard<std::mutex> hold(m_refusedMutex);
    if (m_refused.size() >= kRefusedKept) m_refused.clear();
    if (!m_refused.insert({conn, subtype | 0x10000}).second) return;
  }
  unsigned long host = 0;
  unsigned short port = 0;
  conn->GetPeerEngine(&host, &port);
  char why[200];
  std::snprintf(why, sizeof why, "subtype %u from %s: the field \"%s\" does not decode", subtype,
                Address(static_cast<uint32_t>(host), port).c_str(), field ? field : "?");
  Log(GXMSG_DSYNC_BAD_MESSAGE, GX_SEV_WARNING, why);
}

HRESULT GXDSyncModule::OnRecvBuffer(IGXConn* connection, unsigned long, unsigned long type, unsigned long requestId,
                                    IGXBuffer* buffer, unsigned long) {
  const uint32_t subtype = static_cast<uint32_t>(type & 0xFFFF);
  Debug("RecvBuffer: conn = %p, prot = %lx, dsync prot = %u\n", static_cast<void*>(connection), type, subtype);
  if (subtype == GXDSYNC_MSG_CONN_BROKEN) {
    // On the Primary a member that joined over it is lost; its refused
    // senders are forgotten.
    if (connection) {
      OnConnBroken(connection);
      ForgetSender(connection);
    }
    return GX_OK;
  }
  if (!connection || !buffer) {
    Log(GXMSG_DSYNC_NULL_ARGUMENT, GX_SEV_WARNING, "GXDSyncModule::OnRecvBuffer");
    return GXE_POINTER;
  }
  if ((type >> 24) != GXPROT_KIND_DSYNC) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lx", type);
    Log(GXMSG_DSYNC_WRONG_KIND, GX_SEV_WARNING, text);
    return GX_OK;
  }
  Debug("RecvBuffer: after arg validation\n");
  connection->ConnBreakDetection(1);
  if (subtype > GXDSYNC_MSG_LAST || subtype == 2 || subtype == 6 || subtype == 15) return GX_OK;
  const uint8_t* payload = buffer->GetAddress();
  const size_t length = payload ? buffer->GetSize() : 0;
  const bool request = RuleOf(subtype).request || (OneWayOrAsked(subtype) && requestId);
  if (!SenderAllowed(connection, subtype, payload, length)) {
    if (request) SendStatus(connection, requestId, 0);
    return GX_OK;
  }
  return HandleMessage({connection, subtype, requestId, payload, length, request});
}

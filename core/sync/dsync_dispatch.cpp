// The dispatcher of kind-8 messages: the checks every message passes (its
// arguments, its kind, the sender rules of its subtype), then the handling
// of the subtypes served so far. A subtype whose handling is not here is
// answered with status 0 when it is a request and dropped otherwise.
#include <cstdio>
#include <cstring>
#include <string>

#include "dsync_broken.h"
#include "dsync_messages.h"
#include "dsync_module.h"
#include "dsync_node.h"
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

HRESULT GXDSyncModule::ReplySendStatus(IGXConn* conn, unsigned long requestId) {
  Debug("OnRecvBuffer: got a GXDSYNC_MSG_SENDSTATUS\n");
  uint8_t reply[GXDSYNC_STATUS_REPLY_SIZE];
  gx::be::put32(reply, Mode() | (m_isolated.load() ? kDSyncModeCutOff : 0));
  gx::be::put16(reply + 4, m_ownRank);
  Debug("OnRecvBuffer: before reply\n");
  HRESULT hr = conn->Send(GXCONN_LAST_REPLY, 0, requestId, reply, sizeof reply, 0);
  Debug("OnRecvBuffer: after reply\n");
  return hr;
}

// A member joining. The Primary keeps it: a sync server goes into the
// secondary list in rank order (and may be nominated a backup; else the
// backups get the new secondary list), any other engine to the head of the
// client list (and the backups get the new client list); both are answered
// status 1, after the backup list was sent to the newcomer. At any other
// engine a CONNECT gets status 0.
HRESULT GXDSyncModule::OnConnect(IGXConn* conn, unsigned long requestId, const uint8_t* payload, size_t length) {
  GXDSCursor in(payload, length);
  GXDSConnectMsg m;
  if (!GXDSDecode(in, &m)) {
    RefuseMessage(conn, GXDSYNC_MSG_CONNECT, in.Failed());
    return SendStatus(conn, requestId, 0);
  }
  m_broken->RemoveBrokenConn(m.host, m.port);
  if (!OnPrimary() || m.port == 0) return SendStatus(conn, requestId, 0);
  uint32_t status = 1;
  m_moduleLock.Lock(1);
  if (m.mode & GXDSYNC_MODE_SECONDARY) {
    AddSecondary(m.host, m.port, conn, m.rank, true);
    if (m_curBackups < m_maxBackups) {
      NominateBackup();
    } else if (GXPtr<IGXBuffer> list = PackSecList()) {
      SendToBackupsLocked(list.get(), GXDSYNC_MSG_NEW_SEC_LIST);
    } else {
      Log(GXMSG_DSYNC_SEC_LIST_FAILED, GX_SEV_WARNING, "CONNECT");
    }
  } else {
    AddClient(m.host, m.port, conn);
    if (GXPtr<IGXBuffer> list = PackClientList()) {
      SendToBackupsLocked(list.get(), GXDSYNC_MSG_NEW_CLIENT_LIST);
    } else {
      Log(GXMSG_DSYNC_CLIENT_LIST_FAILED, GX_SEV_WARNING, "CONNECT");
      status = 0;
    }
  }
  GXPtr<IGXBuffer> backups;
  if (status == 1 && m_maxBackups != 0 && m_curBackups != 0) {
    backups = PackBackupList();
    if (!backups) Debug("CONNECT: PackBackupList failed\n");
  }
  m_moduleLock.Unlock(1);
  if (backups) SendTo(conn, m.host, m.port, GXDSYNC_MSG_NEW_BACKUP_LIST, backups.get());
  Debug("CONNECT: %x:%u joined\n", m.host, m.port);
  return SendStatus(conn, requestId, status);
}

// The Primary made this engine a hot backup.
void GXDSyncModule::OnNominated(const uint8_t* payload, size_t length) {
  GXDSCursor in(payload, length);
  GXDSAddrMsg m;
  if (!GXDSDecode(in, &m)) return;
  char text[96];
  std::snprintf(text, sizeof text, "%x:%u, Primary %x:%u", m_ownHost, m_ownPort, m.host, m.port);
  Log(GXMSG_DSYNC_NOMINATED, GX_SEV_INFO, text);
  m_moduleLock.Lock(1);
  m_mode |= GXDSYNC_MODE_BACKUP;
  m_moduleLock.Unlock(1);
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

// The subtypes served so far, their payloads decoded whole first.
HRESULT GXDSyncModule::HandleMessage(IGXConn* conn, uint32_t subtype, unsigned long requestId, const uint8_t* payload,
                                     size_t length) {
  GXDSCursor in(payload, length);
  switch (subtype) {
    case GXDSYNC_MSG_SENDSTATUS: return ReplySendStatus(conn, requestId);
    case GXDSYNC_MSG_CONNECT: return OnConnect(conn, requestId, payload, length);
    case GXDSYNC_MSG_NOMINATE_BACKUP: {
      GXDSAddrMsg m;
      if (!GXDSDecode(in, &m)) break;
      OnNominated(payload, length);
      return GX_OK;
    }
    case GXDSYNC_MSG_NEW_BACKUP_LIST: {
      GXDSBackupList list;
      if (!GXDSDecode(in, &list)) break;
      UnpackBackupList(list);
      return GX_OK;
    }
    case GXDSYNC_MSG_NEW_SEC_LIST: {
      std::vector<GXDSMemberEntry> list;
      if (!GXDSDecodeSecList(in, &list)) break;
      UnpackSecList(list);
      return GX_OK;
    }
    case GXDSYNC_MSG_NEW_CLIENT_LIST: {
      std::vector<GXDSMemberEntry> list;
      if (!GXDSDecodeClientList(in, &list)) break;
      UnpackClntList(list);
      return GX_OK;
    }
    case GXDSYNC_MSG_MEM_BUNDLE: {
      std::vector<GXDSPackedNode> nodes;
      if (!GXDSDecodeBundle(in, &nodes)) break;
      ApplyNodes(&nodes, "MEM_BUNDLE");
      return GX_OK;
    }
    case GXDSYNC_MSG_GETDATA: {
      GXDSPathRequest m;
      if (!GXDSDecode(in, &m)) break;
      if (!OnPrimary()) return SendStatus(conn, requestId, 0);
      uint16_t state = 0;
      uint32_t pending = 0;
      if (GetData(m.path.c_str(), nullptr, &state, &pending, m.host, m.port, nullptr, requestId, conn) != GX_OK)
        SendFailure(m.host, m.port, conn, requestId);
      return GX_OK;
    }
    case GXDSYNC_MSG_GET_WRTOKEN: {
      GXDSPathRequest m;
      if (!GXDSDecode(in, &m)) break;
      if (!OnPrimary()) return SendStatus(conn, requestId, 0);
      Debug("Got GETWRTOKEN msg for %s, from %x:%u\n", m.path.c_str(), m.host, m.port);
      uint32_t pending = 0;
      const GXDSyncRequester from{m.host, m.port, static_cast<uint32_t>(requestId), nullptr, conn};
      if (GetWrToken(m.path.c_str(), nullptr, GXDSYNC_TASK_WRITE, &pending, from) != GX_OK && DSync_Debug)
        Log(GXMSG_DSYNC_NO_WRTOKEN, GX_SEV_WARNING, "GET_WRTOKEN");
      return GX_OK;
    }
    case GXDSYNC_MSG_RECLAIM_WRTOKEN:
    case GXDSYNC_MSG_RECLAIM_RDTOKEN: {
      GXDSPathRequest m;
      if (!GXDSDecode(in, &m)) break;
      if (subtype == GXDSYNC_MSG_RECLAIM_WRTOKEN)
        OnReclaimWrite(m.path);
      else
        OnReclaimRead(m.path);
      return GX_OK;
    }
    case GXDSYNC_MSG_WRTOKEN_RLNQSHD:
    case GXDSYNC_MSG_RDTOKEN_RLNQSHD: {
      if (!OnPrimary()) return GX_OK;
      if (length == 0) {
        Log(GXMSG_DSYNC_NO_PAYLOAD, GX_SEV_WARNING,
            subtype == GXDSYNC_MSG_RDTOKEN_RLNQSHD ? "OnRecvBuffer:RD_RLNQSHD" : "OnRecvBuffer:WR_RLNQSHD");
        return GX_OK;
      }
      GXDSRelinquish m;
      if (!GXDSDecode(in, &m)) break;
      if (subtype == GXDSYNC_MSG_WRTOKEN_RLNQSHD)
        OnWriteReturned(conn, m);
      else
        OnReadReturned(conn, m);
      return GX_OK;
    }
    case GXDSYNC_MSG_UPDATE_ACCSTIME: {
      GXDSAccessTime m;
      if (!GXDSDecode(in, &m)) break;
      GXPtr<GXDSyncNode> node = NodeLookup(m.path.c_str(), true);
      if (!node) {
        if (DSync_Debug) Log(GXMSG_DSYNC_UNKNOWN_PATH, GX_SEV_WARNING, ("UPDATE_ACCESSTIME: " + m.path).c_str());
        return GX_OK;
      }
      if (OnPrimary())
        UpdateAccessTime(node.get());
      else if (Mode() & GXDSYNC_MODE_BACKUP)
        UpdateAccessTimeOnBackup(node.get());
      return GX_OK;
    }
    case GXDSYNC_MSG_NODE_FLUSH: {
      // Sent as a request, the flush is answered once this engine took the
      // list and passed it to its backups (kFlushHeld), took it without
      // their confirmation (kFlushUnconfirmed), or refused it; an engine
      // that is not the Primary says so.
      GXDSAttriListMsg m;
      if (!m.Unpack(in)) break;
      const uint32_t answer = OnPrimary() ? OnFlush(conn, &m) : kFlushNotPrimary;
      if (requestId) SendStatus(conn, requestId, answer);
      return GX_OK;
    }
    case GXDSYNC_MSG_CREATE_CHILDNODE: {
      GXDSCreateChild m;
      if (!GXDSDecode(in, &m)) {
        if (in.Failed() && std::strcmp(in.Failed(), "attribute list") == 0) {
          Log(GXMSG_DSYNC_BAD_ATTRS, GX_SEV_WARNING, "CREATE_CHILDNODE");
          return SendStatus(conn, requestId, 0);
        }
        break;
      }
      if (!OnPrimary()) return SendStatus(conn, requestId, 0);
      // The request waits in the parent's queue with its body.
      GXDSWriter body;
      body.Bytes(payload, length);
      GXPtr<IGXBuffer> request = body.ToBuffer();
      if (!request) return SendStatus(conn, requestId, 0);
      const GXDSyncRequester from{m.host, m.port, static_cast<uint32_t>(requestId), request.get(), conn};
      if (CreateChildNode(m.path.c_str(), m.attrs.get(), static_cast<long>(static_cast<int32_t>(m.timeout)), m.options,
                          nullptr, m.cbService.empty() ? nullptr : m.cbService.c_str(), m.cbFlags, from) != GX_OK)
        Debug("CREATE_CHILDNODE: CreateChildNode failed\n");
      return GX_OK;
    }
    case GXDSYNC_MSG_REMOVE_NODE: {
      GXDSPathRequest m;
      if (!GXDSDecode(in, &m)) break;
      if (!OnPrimary()) return SendStatus(conn, requestId, 0);
      GXPtr<GXDSyncNode> node = NodeLookup(m.path.c_str(), false);
      if (!node) return SendStatus(conn, requestId, 0);
      node->NodeLock().Lock(0);
      const bool parent = node->ChildCount() > 0;
      node->NodeLock().Unlock(0);
      if (parent) {
        Log(GXMSG_DSYNC_REMOVE_PARENT, GX_SEV_WARNING, m.path.c_str());
        return SendStatus(conn, requestId, 0);
      }
      const GXDSyncRequester from{m.host, m.port, static_cast<uint32_t>(requestId), nullptr, conn};
      if (RemoveNode(m.path.c_str(), node.get(), from, false) != GX_OK)
        Log(GXMSG_DSYNC_REMOVE_FAILED, GX_SEV_WARNING, m.path.c_str());
      return GX_OK;
    }
    case GXDSYNC_MSG_NODE_REMOVED: {
      std::string path;
      if (!GXDSDecodePath(in, &path)) break;
      OnNodeRemoved(path);
      return GX_OK;
    }
    case GXDSYNC_MSG_ADD_CHILD:
    case GXDSYNC_MSG_DEL_CHILD: {
      if (!OnPrimary()) return GX_OK;
      GXDSChildMsg m;
      if (!m.Unpack(in)) break;
      OnChildMsg(subtype, m);
      return GX_OK;
    }
    case GXDSYNC_MSG_PROMOTION_POLL:
    case GXDSYNC_MSG_NEW_PRIMARY:
    case GXDSYNC_MSG_GOT_NEW_PRIMARY: {
      GXDSAddrMsg m;
      if (!GXDSDecode(in, &m)) break;
      if (subtype == GXDSYNC_MSG_PROMOTION_POLL)
        OnPromotionPoll(m);
      else if (subtype == GXDSYNC_MSG_NEW_PRIMARY)
        OnNewPrimary(conn, m);
      else if (OnPrimary())
        OnGotNewPrimary(conn, m);
      return GX_OK;
    }
    case GXDSYNC_MSG_PROMOTION_VOTE: {
      GXDSVote vote;
      if (!GXDSDecode(in, &vote)) break;
      OnPromotionVote(conn, vote);
      return GX_OK;
    }
    case GXDSYNC_MSG_PERS_BUNDLE: {
      GXDSPersBundle bundle;
      const char* failed = nullptr;
      if (!m_pers.DecodeBundle(payload, length, &bundle, &failed)) {
        RefuseMessage(conn, subtype, failed);
        return GX_OK;
      }
      // No membership change while the files are replaced.
      m_moduleLock.Lock(1);
      m_pers.ApplyBundle(std::move(bundle));
      m_moduleLock.Unlock(1);
      return GX_OK;
    }
    case GXDSYNC_MSG_NEW_PERS_GEN_NUM: {
      uint16_t generation = 0;
      if (!in.U16("generation", &generation) || !in.End()) break;
      m_pers.SetGeneration(generation);
      return GX_OK;
    }
    case GXDSYNC_MSG_NODE_BUNDLE: {
      std::vector<GXDSPackedNode> nodes(1);
      if (!GXDSDecode(in, &nodes[0])) break;
      ApplyNodes(&nodes, "NODE_BUNDLE");
      // Asked to confirm and not confirmed as it was queued.
      if (requestId) SendStatus(conn, requestId, 1);
      return GX_OK;
    }
    default:
      // Not served by this engine yet: a request is refused, a one-way
      // message dropped.
      if (RuleOf(subtype).request) SendStatus(conn, requestId, 0);
      return GX_OK;
  }
  RefuseMessage(conn, subtype, in.Failed());
  if (RuleOf(subtype).request || (OneWayOrAsked(subtype) && requestId)) SendStatus(conn, requestId, 0);
  return GX_OK;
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
  return HandleMessage(connection, subtype, requestId, payload, length);
}

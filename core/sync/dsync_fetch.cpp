// A member's side of the tokens: fetching a node's contents with a read
// token (GETDATA), getting the write token (GET_WRTOKEN), installing what
// the Primary answers (RestoreNodeData), and giving tokens back when the
// Primary reclaims them.
#include <algorithm>
#include <cstring>

#include "dsync_messages.h"
#include "dsync_module.h"
#include "dsync_node.h"
#include "gx/bigendian.h"
#include "gx/conn.h"

namespace {

constexpr int kArrivalWaitSeconds = 60;

}  // namespace

GXPtr<IGXBuffer> GXDSyncModule::PathRequest(const char* path) {
  GXDSWriter w;
  GXDSEncode(w, GXDSPathRequest{m_ownHost, m_ownPort, path});
  return w.ToBuffer();
}

// The request to the Primary and its reply (empty when none came).
GXPtr<IGXBuffer> GXDSyncModule::AskPrimary(const char* path, uint32_t subtype) {
  GXPtr<IGXBuffer> request = PathRequest(path);
  if (!request) return {};
  HRESULT hr = GX_OK;
  GXPtr<IGXBuffer> reply = AskPrimary(std::move(request), subtype, &hr);
  if (hr != GX_OK) Debug("SendRecvP failed(0x%x) for %s\n", static_cast<unsigned>(hr), path);
  return reply;
}

GXPtr<IGXBuffer> GXDSyncModule::AskPrimary(GXPtr<IGXBuffer> request, uint32_t subtype, HRESULT* result) {
  GXPtr<IGXConn> conn;
  GXPtr<IGXEvent> event;
  IGXBuffer* inOut = request.detach();
  *result = SendRecvP(conn.put(), &inOut, subtype, event.put());
  auto reply = GXPtr<IGXBuffer>::Adopt(inOut);
  if (*result != GX_OK) return {};
  return reply;
}

HRESULT GXDSyncModule::RestoreNodeData(const char* path, IGXBuffer* reply, uint16_t bits) {
  if (!path || !reply || !reply->GetAddress()) return GXE_NOTAVAILABLE;
  GXDSCursor in(reply->GetAddress(), reply->GetSize());
  uint32_t kind = 0;
  {
    GXDSCursor peek(reply->GetAddress(), reply->GetSize());
    if (!peek.U32("status", &kind)) return GXE_NOTAVAILABLE;
  }
  if (kind == 0) return GXE_NOTAVAILABLE;
  if (kind != 1 && kind != 2 && kind != 3) {
    Debug("RestoreNodeData: invalid return value %u\n", kind);
    return GXE_NOTAVAILABLE;
  }
  GXPtr<GXDSyncNode> node = NodeLookup(path, false);
  if (node && (bits & GXDSYNC_STATUS_RDTOKEN)) node->readSince = Now();
  if (kind == 3) {
    // The requester holds the token and its copy is current.
    if (node) {
      GXDSyncOpHold entry(this, path);
      if (entry) {
        std::lock_guard<std::recursive_mutex> hold(entry->lock);
        node->status |= bits;
      }
    }
    return GX_OK;
  }
  GXDSNodeData d;
  if (!GXDSDecode(in, &d) || d.path != path) {
    Debug("RestoreNodeData: the contents of %s do not decode\n", path);
    return GXE_NOTAVAILABLE;
  }
  const bool made = !node;
  if (made) {
    Debug("RestoreNodeData: node doesn't exist; creating it\n");
    node = GXPtr<GXDSyncNode>::Adopt(new (std::nothrow) GXDSyncNode(this, path, nullptr, d.options, Now()));
    if (!node) {
      Debug("Could not create node\n");
      return GXE_NOTAVAILABLE;
    }
  }
  node->NodeLock().Lock(1);
  node->InstallContents(std::move(d), Now());
  node->NodeLock().Unlock(1);
  if (bits & GXDSYNC_STATUS_RDTOKEN) node->readSince = Now();
  {
    GXDSyncOpHold entry(this, path);
    if (entry) {
      std::lock_guard<std::recursive_mutex> hold(entry->lock);
      node->status |= bits;
      if (kind == 2) node->returnWriteToken = 1;
    }
  }
  if (made && InsertNode(node.get()) != GX_OK) {
    // Made meanwhile by another fetch: that copy takes the contents.
    GXPtr<GXDSyncNode> other = NodeLookup(path, true);
    if (!other) return GXE_NOTAVAILABLE;
  }
  return GX_OK;
}

// A GET_WRTOKEN whose answer did not come may have been granted (the
// answer lost with the wait given up): the token goes back, marked so, in
// case this engine is the writer now. Left, the Primary would wait for it
// for ever, and later answer "held already" for a copy this engine never
// received.
void GXDSyncModule::ReturnMissedGrant(const char* path) {
  uint32_t host = 0, port = 0;
  GetPrimary(&host, &port);
  if (port == 0 || OnPrimary()) return;
  GXDSWriter w;
  GXDSEncode(w, GXDSRelinquish{kDSyncMissedGrant, path});
  GXPtr<IGXBuffer> message = w.ToBuffer();
  GXPtr<IGXConn> conn;
  if (message) SendMsg(host, port, conn.put(), message.detach(), GXDSYNC_MSG_WRTOKEN_RLNQSHD, nullptr);
}

HRESULT GXDSyncModule::MemberGetWrToken(const char* path, GXDSyncNode* node) {
  uint8_t gotWrite = 0;
  if (WriterStart(path, node, &gotWrite, GXDSYNC_INTENT_WRITE, 0) != GX_OK) return GXE_NOTAVAILABLE;
  if (gotWrite) return GX_OK;  // held already: the admission stays for the caller
  GXPtr<IGXBuffer> reply;
  for (int asked = 0; asked < 2; ++asked) {
    reply = AskPrimary(path, GXDSYNC_MSG_GET_WRTOKEN);
    if (!reply) break;
    // "Held already" is believed only of a copy known current (with its read
    // token); otherwise the token goes back and is asked for once more, so
    // that the contents come with it.
    const bool held = reply->GetAddress() && reply->GetSize() >= 4 && gx::be::get32(reply->GetAddress()) == 3;
    if (!held || (node->status & GXDSYNC_STATUS_RDTOKEN)) break;
    ReturnMissedGrant(path);
    reply.reset();
  }
  if (!reply) {
    Debug("GetWrToken: SendRecvP failed\n");
    if (!TreePrimary()) ReturnMissedGrant(path);
    RdrWrFinish(path, 1, 0, node);
    return GXE_NOTAVAILABLE;
  }
  const HRESULT hr = RestoreNodeData(path, reply.get(), GXDSYNC_STATUS_RDTOKEN | GXDSYNC_STATUS_WRTOKEN);
  if (hr != GX_OK) Debug("GetWrToken: Restore failed\n");
  if (node->status & GXDSYNC_STATUS_DELETED) {
    SendWrToken(path);
    RdrWrFinish(path, 1, 0, node);
    return GXE_NOTAVAILABLE;
  }
  if (hr != GX_OK) RdrWrFinish(path, 1, 0, node);
  return hr;
}

HRESULT GXDSyncModule::MemberGetData(const char* path, GXDSyncNode* node) {
  uint8_t gotRead = 0;
  if (ReaderStart(path, node, &gotRead) != GX_OK) return GXE_NOTAVAILABLE;
  if (gotRead) {
    RdrWrFinish(path, 0, 0, node);
    return GX_OK;  // the copy is current
  }
  GXPtr<IGXBuffer> reply = AskPrimary(path, GXDSYNC_MSG_GETDATA);
  if (!reply) {
    Debug("GD(!PRIMARY): SendRecvP failed\n");
    RdrWrFinish(path, 0, 0, node);
    return GXE_NOTAVAILABLE;
  }
  const HRESULT hr = RestoreNodeData(path, reply.get(), GXDSYNC_STATUS_RDTOKEN);
  RdrWrFinish(path, 0, 0, node);
  // The Primary has no such node (it was removed, or timed out, while this
  // engine's copy was not the cluster's): the copy goes, so that it is not
  // served again.
  if (node && reply->GetAddress() && reply->GetSize() == 4 && gx::be::get32(reply->GetAddress()) == 0)
    DropRemoved(path, node);
  return hr;
}

void GXDSyncModule::EndReadLease(GXDSyncNode* node) {
  if (!node || TreeLocal() || TreePrimary() || (node->options & GXDSYNC_OPT_LOCAL)) return;
  const long lease = std::max<long>(1, static_cast<long>(m_replyTimeout) / 2);
  if (Now() - node->readSince.load() < lease) return;
  GXDSyncOpHold entry(this, node->getPath());
  if (!entry) return;
  std::lock_guard<std::recursive_mutex> hold(entry->lock);
  const uint16_t bits = node->status;
  if (!(bits & GXDSYNC_STATUS_RDTOKEN) || (bits & (GXDSYNC_STATUS_WRTOKEN | GXDSYNC_STATUS_STICKY))) return;
  node->status &= static_cast<uint16_t>(~GXDSYNC_STATUS_RDTOKEN);
  Debug("EndReadLease: the read token of %s is past its lease; the copy is fetched again\n", node->getPath());
}

// A member's copy that holds no read token may be of a node that is gone:
// it is fetched (and dropped when the Primary has no such node) before it
// is handed out by a lookup through a parent.
HRESULT GXDSyncModule::VerifyCopy(const char* path, GXDSyncNode* node) {
  if (!node || TreeLocal() || TreePrimary() || (node->options & GXDSYNC_OPT_LOCAL) ||
      (node->status & GXDSYNC_STATUS_RDTOKEN))
    return GX_OK;
  MemberGetData(path, node);
  return (node->status & GXDSYNC_STATUS_DELETED) ? GXE_NOTAVAILABLE : GX_OK;
}

HRESULT GXDSyncModule::SendWrToken(const char* path) {
  if (!path || LocalMode() || m_failover.load()) return GX_OK;
  if (GXPtr<GXDSyncNode> node = NodeLookup(path, true)) {
    const bool owed = node->flushOwed.load() != 0 && !OnPrimary();
    // A change whose flush could not be sent goes before the token: the
    // Primary must not grant the node without it. When it cannot be sent
    // now either, the copy is no longer the cluster's: both tokens go.
    const bool kept = !owed || node->FlushToPrimary();
    GXDSyncOpHold entry(this, path);
    if (entry) {
      std::lock_guard<std::recursive_mutex> hold(entry->lock);
      node->status &= static_cast<uint16_t>(kept ? ~GXDSYNC_STATUS_WRTOKEN
                                                 : ~(GXDSYNC_STATUS_WRTOKEN | GXDSYNC_STATUS_RDTOKEN));
      node->returnWriteToken = 0;
      node->flushOwed = 0;
    }
    if (!kept) Log(GXMSG_DSYNC_SEND_FAILED, GX_SEV_WARNING, "SendWrToken: NODE_FLUSH");
  } else {
    Debug("DSYNC ERROR: trying to send wrtoken but node doesn't exist\n");
  }
  if (OnPrimary()) return PostRclmProcess(path);
  uint32_t host = 0, port = 0;
  GetPrimary(&host, &port);
  if (port == 0) return GX_OK;
  Debug("Sending WRTOKEN for %s, from %x:%u, to %x:%u\n", path, m_ownHost, m_ownPort, host, port);
  GXDSWriter w;
  GXDSEncode(w, GXDSRelinquish{1, path});
  GXPtr<IGXBuffer> message = w.ToBuffer();
  GXPtr<IGXConn> conn;
  if (!message || SendMsg(host, port, conn.put(), message.detach(), GXDSYNC_MSG_WRTOKEN_RLNQSHD, nullptr) != GX_OK) {
    Log(GXMSG_DSYNC_SEND_FAILED, GX_SEV_WARNING, "SendWrToken");
    return GXE_NOTAVAILABLE;
  }
  return GX_OK;
}

// RECLAIM_RDTOKEN at a reader: once its own readers have left, the copy is
// no longer current here, and the Primary is told.
void GXDSyncModule::OnReclaimRead(const std::string& path) {
  Debug("Got RECLAIM_RD msg for %s\n", path.c_str());
  GXPtr<GXDSyncNode> node = NodeLookup(path.c_str(), false);
  // A read of the node may still be waiting for its contents.
  for (int waited = 0; !node && waited < kArrivalWaitSeconds; ++waited) {
    bool reading = false;
    {
      GXDSyncOpHold entry(this, path.c_str());
      if (entry) {
        std::lock_guard<std::recursive_mutex> hold(entry->lock);
        reading = entry->rcnt > 0;
      }
    }
    if (!reading) break;
    Pause(1);
    node = NodeLookup(path.c_str(), false);
    if (node && DSync_Debug) Debug("RECLAIM_RD: waited %d sec. for %s to arrive\n", waited + 1, path.c_str());
  }
  uint8_t got = 0;
  bool admitted = false;
  if (node) {
    admitted = WriterStart(path.c_str(), node.get(), &got, GXDSYNC_INTENT_WRITE, 1) == GX_OK;
    if (admitted) {
      GXDSyncOpHold entry(this, path.c_str());
      if (entry) {
        std::lock_guard<std::recursive_mutex> hold(entry->lock);
        if (!(node->status & GXDSYNC_STATUS_RDTOKEN)) Debug("We don't own RDTOKEN for %s\n", path.c_str());
        // The tokens go; a Lock still held here keeps its sticky bit, so
        // that its Unlock ends its admission.
        node->status &= GXDSYNC_STATUS_STICKY;
      }
    } else {
      Debug("RCLM_RD: WriterStart failed\n");
    }
  } else {
    Debug("RECLAIM_RD: node %s not found\n", path.c_str());
  }
  uint32_t host = 0, port = 0;
  GetPrimary(&host, &port);
  GXDSWriter w;
  GXDSEncode(w, GXDSRelinquish{1, path});
  GXPtr<IGXBuffer> message = w.ToBuffer();
  GXPtr<IGXConn> conn;
  if (port && message) SendMsg(host, port, conn.put(), message.detach(), GXDSYNC_MSG_RDTOKEN_RLNQSHD, nullptr);
  if (admitted) RdrWrFinish(path.c_str(), 1, 0, node.get());
}

// RECLAIM_WRTOKEN at the holder: it waits until no thread of this engine is
// admitted (a Lock until its Unlock), then gives the token back; a write
// held by Lock gives it back at its Unlock.
void GXDSyncModule::OnReclaimWrite(const std::string& path) {
  Debug("Got RECLAIM_WR msg for %s\n", path.c_str());
  GXPtr<GXDSyncNode> node = NodeLookup(path.c_str(), false);
  if (!node) {
    Log(GXMSG_DSYNC_RECLAIM_UNKNOWN, GX_SEV_WARNING, path.c_str());
    SendWrToken(path.c_str());
    return;
  }
  uint8_t got = 0;
  if (WriterStart(path.c_str(), node.get(), &got, GXDSYNC_INTENT_RECLAIM, 1) != GX_OK) {
    Debug("RCLM_WR: WriterStart failed for %s\n", path.c_str());
    SendWrToken(path.c_str());
    return;
  }
  bool giveBack = true;
  {
    GXDSyncOpHold entry(this, path.c_str());
    if (entry) {
      std::lock_guard<std::recursive_mutex> hold(entry->lock);
      const uint16_t bits = node->status;
      if ((bits & GXDSYNC_STATUS_WRTOKEN) && (bits & GXDSYNC_STATUS_STICKY)) {
        node->returnWriteToken = 1;
        giveBack = false;
      } else if (!(bits & GXDSYNC_STATUS_WRTOKEN)) {
        Log(GXMSG_DSYNC_RECLAIM_NOT_HELD, GX_SEV_WARNING, path.c_str());
      }
    }
  }
  if (giveBack) SendWrToken(path.c_str());
  RdrWrFinish(path.c_str(), GXDSYNC_INTENT_RECLAIM, 0, node.get());
}

// The table of the kind-8 subtypes this engine serves: one row per subtype
// with its decoder and its handler. The dispatcher decodes a payload whole
// with the row's decoder before the handler applies anything; a payload
// that does not decode goes to the row's refusal instead (logged once per
// connection and subtype, and answered status 0 when the sender waits).
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "dsync_broken.h"
#include "dsync_messages.h"
#include "dsync_module.h"
#include "dsync_node.h"
#include "dsync_routes.h"
#include "dsync_wire.h"
#include "gx/bigendian.h"
#include "gx/conn.h"
#include "gx/results.h"

// Holds the routes and all they point to as static functions; there is no state here, the module
// comes in as an argument. To serve another subtype takes a message type, a decoder, a handler and
// one row in kRoutes.
struct GXDSyncRoutes {
  using Gate = bool (*)(GXDSyncModule&, const GXDSIncoming&);
  using Refusal = HRESULT (*)(GXDSyncModule&, const GXDSIncoming&, const char* field);
  struct Route {
    uint32_t subtype;
    // Decodes the payload and, when it decoded whole, hands it to the
    // handler (its result in *hr); false with the failed field in the cursor.
    bool (*run)(GXDSyncModule&, const GXDSIncoming&, GXDSCursor&, HRESULT* hr);
    Gate gate;  // checked before decoding; false drops the message unread
    Refusal refuse;
  };

  static const Route* Of(uint32_t subtype);

 private:
  // The message is passed by plain reference, not const, so a handler may move its content out, as
  // ApplyPers and NodeBundle do.
  template <class Msg>
  using Handler = HRESULT (*)(GXDSyncModule&, const GXDSIncoming&, Msg&);

  // Instantiated once per combination of message type, decoder and handler. The message type stays
  // inside the function, so rows with different messages share the one Route type and fit in one
  // array.
  template <class Msg, auto Decode, Handler<Msg> Handle>
  static bool Run(GXDSyncModule& self, const GXDSIncoming& in, GXDSCursor& cursor, HRESULT* hr) {
    // Value-initialised, so that a plain type such as the generation's uint16_t starts at 0. The
    // message lives only for this call; whatever must last longer has to be copied or moved by the
    // handler.
    Msg m{};
    bool whole;
    // The form of the decoder is settled at compile time: one that can be called with the cursor
    // and the message is called so, any other also gets the module.
    if constexpr (std::is_invocable_v<decltype(Decode), GXDSCursor&, Msg*>)
      whole = Decode(cursor, &m);
    else
      whole = Decode(self, cursor, &m);
    // The handler has not run and *hr is untouched; the dispatcher goes on to the row's refusal.
    if (!whole) return false;
    *hr = Handle(self, in, m);
    return true;
  }
  // A row whose decoder reads the payload alone ...
  template <class Msg, bool (*Decode)(GXDSCursor&, Msg*), Handler<Msg> Handle>
  static constexpr Route Row(uint32_t subtype, Gate gate = nullptr, Refusal refuse = &Refuse) {
    // GXDSDecode names several overloads; the exact type of the Decode parameter picks the one for
    // Msg.
    return {subtype, &Run<Msg, Decode, Handle>, gate, refuse};
  }
  // ... and one whose decoder depends on this engine's state.
  template <class Msg, bool (*Decode)(GXDSyncModule&, GXDSCursor&, Msg*), Handler<Msg> Handle>
  static constexpr Route StateRow(uint32_t subtype, Gate gate = nullptr, Refusal refuse = &Refuse) {
    return {subtype, &Run<Msg, Decode, Handle>, gate, refuse};
  }

  // Decoders beside those of the wire.
  struct NoPayload {};
  // Looks at no byte, so a status request is served whatever payload it carries.
  static bool AnyPayload(GXDSCursor&, NoPayload*) { return true; }
  template <class Msg>
  static bool Unpacked(GXDSCursor& in, Msg* out) {
    // Adapts message types that decode themselves through a member Unpack to the form Row expects.
    return out->Unpack(in);
  }
  // The payload has to be exactly the two bytes of the number: one byte fails in U16, three fail
  // at End.
  static bool Generation(GXDSCursor& in, uint16_t* out) { return in.U16("generation", out) && in.End(); }
  static bool PersBundle(GXDSyncModule& self, GXDSCursor& in, GXDSPersBundle* out);

  // Gates and refusals.
  static bool PrimaryOnly(GXDSyncModule& self, const GXDSIncoming&) { return self.OnPrimary(); }
  static bool PrimaryWithPayload(GXDSyncModule& self, const GXDSIncoming& in);
  static HRESULT Refuse(GXDSyncModule& self, const GXDSIncoming& in, const char* field);
  static HRESULT RefuseAnswered(GXDSyncModule& self, const GXDSIncoming& in, const char* field);
  static HRESULT RefuseCreateChild(GXDSyncModule& self, const GXDSIncoming& in, const char* field);

  // Handlers.
  static HRESULT ReplyStatus(GXDSyncModule& self, const GXDSIncoming& in, NoPayload&);
  static HRESULT Connect(GXDSyncModule& self, const GXDSIncoming& in, GXDSConnectMsg& m);
  static HRESULT Nominated(GXDSyncModule& self, const GXDSIncoming& in, GXDSAddrMsg& m);
  static HRESULT BackupList(GXDSyncModule& self, const GXDSIncoming& in, GXDSBackupList& list);
  static HRESULT SecList(GXDSyncModule& self, const GXDSIncoming& in, std::vector<GXDSMemberEntry>& list);
  static HRESULT ClientList(GXDSyncModule& self, const GXDSIncoming& in, std::vector<GXDSMemberEntry>& list);
  static HRESULT MemBundle(GXDSyncModule& self, const GXDSIncoming& in, std::vector<GXDSPackedNode>& nodes);
  static HRESULT GetData(GXDSyncModule& self, const GXDSIncoming& in, GXDSPathRequest& m);
  static HRESULT GetWrToken(GXDSyncModule& self, const GXDSIncoming& in, GXDSPathRequest& m);
  static HRESULT ReclaimWrite(GXDSyncModule& self, const GXDSIncoming& in, GXDSPathRequest& m);
  static HRESULT ReclaimRead(GXDSyncModule& self, const GXDSIncoming& in, GXDSPathRequest& m);
  static HRESULT WriteReturned(GXDSyncModule& self, const GXDSIncoming& in, GXDSRelinquish& m);
  static HRESULT ReadReturned(GXDSyncModule& self, const GXDSIncoming& in, GXDSRelinquish& m);
  static HRESULT AccessTime(GXDSyncModule& self, const GXDSIncoming& in, GXDSAccessTime& m);
  static HRESULT Flush(GXDSyncModule& self, const GXDSIncoming& in, GXDSAttriListMsg& m);
  static HRESULT CreateChild(GXDSyncModule& self, const GXDSIncoming& in, GXDSCreateChild& m);
  static HRESULT RemoveNode(GXDSyncModule& self, const GXDSIncoming& in, GXDSPathRequest& m);
  static HRESULT NodeRemoved(GXDSyncModule& self, const GXDSIncoming& in, std::string& path);
  static HRESULT ChildChange(GXDSyncModule& self, const GXDSIncoming& in, GXDSChildMsg& m);
  static HRESULT PromotionPoll(GXDSyncModule& self, const GXDSIncoming& in, GXDSAddrMsg& m);
  static HRESULT NewPrimary(GXDSyncModule& self, const GXDSIncoming& in, GXDSAddrMsg& m);
  static HRESULT GotNewPrimary(GXDSyncModule& self, const GXDSIncoming& in, GXDSAddrMsg& m);
  static HRESULT PromotionVote(GXDSyncModule& self, const GXDSIncoming& in, GXDSVote& vote);
  static HRESULT ApplyPers(GXDSyncModule& self, const GXDSIncoming& in, GXDSPersBundle& bundle);
  static HRESULT NewGeneration(GXDSyncModule& self, const GXDSIncoming& in, uint16_t& generation);
  static HRESULT NodeBundle(GXDSyncModule& self, const GXDSIncoming& in, GXDSPackedNode& node);
};

const GXDSyncRoutes::Route* GXDSyncRoutes::Of(uint32_t subtype) {
  using S = GXDSyncRoutes;
  // The order of the rows has no meaning, as they are found through kBySubtype. ADD_CHILD and
  // DEL_CHILD share a handler that tells them apart by the subtype.
  static constexpr Route kRoutes[] = {
      Row<NoPayload, AnyPayload, &S::ReplyStatus>(GXDSYNC_MSG_SENDSTATUS),
      Row<GXDSConnectMsg, GXDSDecode, &S::Connect>(GXDSYNC_MSG_CONNECT, nullptr, &S::RefuseAnswered),
      Row<GXDSAddrMsg, GXDSDecode, &S::Nominated>(GXDSYNC_MSG_NOMINATE_BACKUP),
      Row<GXDSBackupList, GXDSDecode, &S::BackupList>(GXDSYNC_MSG_NEW_BACKUP_LIST),
      Row<std::vector<GXDSMemberEntry>, GXDSDecodeSecList, &S::SecList>(GXDSYNC_MSG_NEW_SEC_LIST),
      Row<std::vector<GXDSMemberEntry>, GXDSDecodeClientList, &S::ClientList>(GXDSYNC_MSG_NEW_CLIENT_LIST),
      Row<std::vector<GXDSPackedNode>, GXDSDecodeBundle, &S::MemBundle>(GXDSYNC_MSG_MEM_BUNDLE),
      Row<GXDSPathRequest, GXDSDecode, &S::GetData>(GXDSYNC_MSG_GETDATA),
      Row<GXDSPathRequest, GXDSDecode, &S::GetWrToken>(GXDSYNC_MSG_GET_WRTOKEN),
      Row<GXDSPathRequest, GXDSDecode, &S::ReclaimWrite>(GXDSYNC_MSG_RECLAIM_WRTOKEN),
      Row<GXDSPathRequest, GXDSDecode, &S::ReclaimRead>(GXDSYNC_MSG_RECLAIM_RDTOKEN),
      Row<GXDSRelinquish, GXDSDecode, &S::WriteReturned>(GXDSYNC_MSG_WRTOKEN_RLNQSHD, &S::PrimaryWithPayload),
      Row<GXDSRelinquish, GXDSDecode, &S::ReadReturned>(GXDSYNC_MSG_RDTOKEN_RLNQSHD, &S::PrimaryWithPayload),
      Row<GXDSAccessTime, GXDSDecode, &S::AccessTime>(GXDSYNC_MSG_UPDATE_ACCSTIME),
      Row<GXDSAttriListMsg, Unpacked<GXDSAttriListMsg>, &S::Flush>(GXDSYNC_MSG_NODE_FLUSH),
      Row<GXDSCreateChild, GXDSDecode, &S::CreateChild>(GXDSYNC_MSG_CREATE_CHILDNODE, nullptr, &S::RefuseCreateChild),
      Row<GXDSPathRequest, GXDSDecode, &S::RemoveNode>(GXDSYNC_MSG_REMOVE_NODE),
      Row<std::string, GXDSDecodePath, &S::NodeRemoved>(GXDSYNC_MSG_NODE_REMOVED),
      Row<GXDSChildMsg, Unpacked<GXDSChildMsg>, &S::ChildChange>(GXDSYNC_MSG_ADD_CHILD, &S::PrimaryOnly),
      Row<GXDSChildMsg, Unpacked<GXDSChildMsg>, &S::ChildChange>(GXDSYNC_MSG_DEL_CHILD, &S::PrimaryOnly),
      Row<GXDSAddrMsg, GXDSDecode, &S::PromotionPoll>(GXDSYNC_MSG_PROMOTION_POLL),
      Row<GXDSAddrMsg, GXDSDecode, &S::NewPrimary>(GXDSYNC_MSG_NEW_PRIMARY),
      Row<GXDSAddrMsg, GXDSDecode, &S::GotNewPrimary>(GXDSYNC_MSG_GOT_NEW_PRIMARY),
      Row<GXDSVote, GXDSDecode, &S::PromotionVote>(GXDSYNC_MSG_PROMOTION_VOTE),
      StateRow<GXDSPersBundle, &S::PersBundle, &S::ApplyPers>(GXDSYNC_MSG_PERS_BUNDLE),
      Row<uint16_t, Generation, &S::NewGeneration>(GXDSYNC_MSG_NEW_PERS_GEN_NUM),
      Row<GXDSPackedNode, GXDSDecode, &S::NodeBundle>(GXDSYNC_MSG_NODE_BUNDLE),
  };
  // The row of each subtype by number; a second row for a subtype does not
  // compile.
  static constexpr auto kBySubtype = [] {
    // Indexed by subtype, each element gives the row's index or -1. An int8_t is enough for 127
    // rows. As the table is computed at compile time, a row whose subtype lies beyond
    // GXDSYNC_MSG_LAST does not compile either.
    std::array<int8_t, GXDSYNC_MSG_LAST + 1> at{};
    at.fill(-1);
    for (size_t i = 0; i < std::size(kRoutes); ++i) {
      if (at[kRoutes[i].subtype] >= 0) throw "two rows for one subtype";
      at[kRoutes[i].subtype] = static_cast<int8_t>(i);
    }
    return at;
  }();
  // The number comes out of a received message, so the bound is tested before it is used as an
  // index. Null means that no row serves the subtype.
  if (subtype >= kBySubtype.size() || kBySubtype[subtype] < 0) return nullptr;
  return &kRoutes[kBySubtype[subtype]];
}

// ---- decoders, gates and refusals ---------------------------------------------

// The bundle is sized by this engine's data files: the payload is decoded
// whole by the persistence.
bool GXDSyncRoutes::PersBundle(GXDSyncModule& self, GXDSCursor& in, GXDSPersBundle* out) {
  // All that is left is taken as one piece, and DecodeBundle checks the sizes inside it.
  const size_t length = in.Left();
  const uint8_t* payload = nullptr;
  in.Bytes("bundle", length, &payload);
  const char* failed = nullptr;
  if (self.m_pers.DecodeBundle(payload, length, out, &failed)) return true;
  // The field that DecodeBundle names is put into the cursor, because the dispatcher takes the
  // name for the refusal from there.
  return in.Fail(failed);
}

// Only the Primary takes a returned token, and only with its record.
bool GXDSyncRoutes::PrimaryWithPayload(GXDSyncModule& self, const GXDSIncoming& in) {
  // An engine that is not the Primary drops the message silently, while an empty record at the
  // Primary is logged. In both cases the false result means that neither the handler nor the
  // refusal runs.
  if (!self.OnPrimary()) return false;
  if (in.length != 0) return true;
  self.Log(GXMSG_DSYNC_NO_PAYLOAD, GX_SEV_WARNING,
           in.subtype == GXDSYNC_MSG_RDTOKEN_RLNQSHD ? "OnRecvBuffer:RD_RLNQSHD" : "OnRecvBuffer:WR_RLNQSHD");
  return false;
}

HRESULT GXDSyncRoutes::Refuse(GXDSyncModule& self, const GXDSIncoming& in, const char* field) {
  self.RefuseMessage(in.conn, in.subtype, field);
  // Only a sender that waits gets an answer. The result of sending it is not passed on, so the
  // refusal counts as handled.
  if (in.awaited) self.SendStatus(in.conn, in.requestId, 0);
  return GX_OK;
}

// A CONNECT that does not decode is answered status 0, and the answer's
// result returned.
HRESULT GXDSyncRoutes::RefuseAnswered(GXDSyncModule& self, const GXDSIncoming& in, const char* field) {
  // Unlike Refuse this does not look at in.awaited.
  self.RefuseMessage(in.conn, in.subtype, field);
  return self.SendStatus(in.conn, in.requestId, 0);
}

// A CREATE_CHILDNODE whose attribute list does not unmarshal is its own
// warning, answered status 0.
HRESULT GXDSyncRoutes::RefuseCreateChild(GXDSyncModule& self, const GXDSIncoming& in, const char* field) {
  // The field name decides: only a failure in "attribute list" gets the special warning, while any
  // other field, or none, takes the common way. The string must stay equal to the one the decoder
  // gives.
  if (!field || std::strcmp(field, "attribute list") != 0) return Refuse(self, in, field);
  self.Log(GXMSG_DSYNC_BAD_ATTRS, GX_SEV_WARNING, "CREATE_CHILDNODE");
  return self.SendStatus(in.conn, in.requestId, 0);
}

// ---- handlers -----------------------------------------------------------------

HRESULT GXDSyncRoutes::ReplyStatus(GXDSyncModule& self, const GXDSIncoming& in, NoPayload&) {
  self.Debug("OnRecvBuffer: got a GXDSYNC_MSG_SENDSTATUS\n");
  // The reply holds the mode in its first four bytes and the rank in the two from offset 4, both
  // big-endian: a mode word of 1 and rank 2 give 00 00 00 01 00 02. An isolated engine adds
  // kDSyncModeCutOff to the mode word only in the reply; its own mode stays as it is.
  uint8_t reply[GXDSYNC_STATUS_REPLY_SIZE];
  gx::be::put32(reply, self.Mode() | (self.m_isolated.load() ? kDSyncModeCutOff : 0));
  gx::be::put16(reply + 4, self.m_ownRank);
  self.Debug("OnRecvBuffer: before reply\n");
  HRESULT hr = in.conn->Send(GXCONN_LAST_REPLY, 0, in.requestId, reply, sizeof reply, 0);
  self.Debug("OnRecvBuffer: after reply\n");
  return hr;
}

// A member joining. The Primary keeps it: a sync server goes into the
// secondary list in rank order (and may be nominated a backup; else the
// backups get the new secondary list), any other engine to the head of the
// client list (and the backups get the new client list); both are answered
// status 1, after the backup list was sent to the newcomer. At any other
// engine a CONNECT gets status 0.
HRESULT GXDSyncRoutes::Connect(GXDSyncModule& self, const GXDSIncoming& in, GXDSConnectMsg& m) {
  // Done before the role is tested, so an engine that is not the Primary also stops treating the
  // sender as broken, although it refuses the join.
  self.m_broken->RemoveBrokenConn(m.host, m.port);
  if (!self.OnPrimary() || m.port == 0) return self.SendStatus(in.conn, in.requestId, 0);
  uint32_t status = 1;
  // Held from the change of the list until the backups were sent it, so two members joining at
  // once cannot have their lists sent in the wrong order. SendToBackupsLocked relies on it.
  self.m_moduleLock.Lock(1);
  if (m.mode & GXDSYNC_MODE_SECONDARY) {
    self.AddSecondary(m.host, m.port, in.conn, m.rank, true);
    // With a maximum of 2 and one active backup a nomination is tried; with two active ones the
    // new list is sent instead. After a nomination SendNominationLists spreads the lists, so they
    // are not sent here as well.
    if (self.m_curBackups < self.m_maxBackups) {
      self.NominateBackup();
    } else if (GXPtr<IGXBuffer> list = self.PackSecList()) {
      self.SendToBackupsLocked(list.get(), GXDSYNC_MSG_NEW_SEC_LIST);
    } else {
      self.Log(GXMSG_DSYNC_SEC_LIST_FAILED, GX_SEV_WARNING, "CONNECT");
    }
  } else {
    self.AddClient(m.host, m.port, in.conn);
    if (GXPtr<IGXBuffer> list = self.PackClientList()) {
      self.SendToBackupsLocked(list.get(), GXDSYNC_MSG_NEW_CLIENT_LIST);
    } else {
      self.Log(GXMSG_DSYNC_CLIENT_LIST_FAILED, GX_SEV_WARNING, "CONNECT");
      status = 0;
    }
  }
  GXPtr<IGXBuffer> backups;
  // Packed under the lock, so that the list is consistent and includes a nomination made just
  // above, but sent after the unlock. With no active backup there is nothing to tell the newcomer.
  if (status == 1 && self.m_maxBackups != 0 && self.m_curBackups != 0) {
    backups = self.PackBackupList();
    if (!backups) self.Debug("CONNECT: PackBackupList failed\n");
  }
  self.m_moduleLock.Unlock(1);
  if (backups) self.SendTo(in.conn, m.host, m.port, GXDSYNC_MSG_NEW_BACKUP_LIST, backups.get());
  self.Debug("CONNECT: %x:%u joined\n", m.host, m.port);
  return self.SendStatus(in.conn, in.requestId, status);
}

// The Primary made this engine a hot backup.
HRESULT GXDSyncRoutes::Nominated(GXDSyncModule& self, const GXDSIncoming&, GXDSAddrMsg& m) {
  char text[96];
  std::snprintf(text, sizeof text, "%x:%u, Primary %x:%u", self.m_ownHost, self.m_ownPort, m.host, m.port);
  self.Log(GXMSG_DSYNC_NOMINATED, GX_SEV_INFO, text);
  self.m_moduleLock.Lock(1);
  // The bit is added and the other role bits stay. The node tree, the member lists and the
  // persistent files arrive as messages of their own.
  self.m_mode |= GXDSYNC_MODE_BACKUP;
  self.m_moduleLock.Unlock(1);
  return GX_OK;
}

// No role is tested here or in the two list handlers below: secondaries and clients are sent the
// backup list too, not just backups. The locking is done in the Unpack methods.
HRESULT GXDSyncRoutes::BackupList(GXDSyncModule& self, const GXDSIncoming&, GXDSBackupList& list) {
  self.UnpackBackupList(list);
  return GX_OK;
}

HRESULT GXDSyncRoutes::SecList(GXDSyncModule& self, const GXDSIncoming&, std::vector<GXDSMemberEntry>& list) {
  self.UnpackSecList(list);
  return GX_OK;
}

HRESULT GXDSyncRoutes::ClientList(GXDSyncModule& self, const GXDSIncoming&, std::vector<GXDSMemberEntry>& list) {
  self.UnpackClntList(list);
  return GX_OK;
}

// The nodes were all decoded before this runs, so a bundle damaged near its end changes no node at
// all.
HRESULT GXDSyncRoutes::MemBundle(GXDSyncModule& self, const GXDSIncoming&, std::vector<GXDSPackedNode>& nodes) {
  self.ApplyNodes(&nodes, "MEM_BUNDLE");
  return GX_OK;
}

HRESULT GXDSyncRoutes::GetData(GXDSyncModule& self, const GXDSIncoming& in, GXDSPathRequest& m) {
  if (!self.OnPrimary()) return self.SendStatus(in.conn, in.requestId, 0);
  // Output arguments that GetData requires; they are not read here, as the requester is another
  // engine.
  uint16_t state = 0;
  uint32_t pending = 0;
  // The requester's address, request id and connection go along, so the answer can be given from
  // within GetData, perhaps later; only a failure is answered here.
  if (self.GetData(m.path.c_str(), nullptr, &state, &pending, m.host, m.port, nullptr, in.requestId, in.conn) != GX_OK)
    self.SendFailure(m.host, m.port, in.conn, in.requestId);
  return GX_OK;
}

HRESULT GXDSyncRoutes::GetWrToken(GXDSyncModule& self, const GXDSIncoming& in, GXDSPathRequest& m) {
  if (!self.OnPrimary()) return self.SendStatus(in.conn, in.requestId, 0);
  self.Debug("Got GETWRTOKEN msg for %s, from %x:%u\n", m.path.c_str(), m.host, m.port);
  uint32_t pending = 0;
  // A port other than 0 makes Remote() true, which marks the requester as another engine to be
  // answered on in.conn under this id. No request buffer is needed, since the path says
  // everything.
  const GXDSyncRequester from{m.host, m.port, static_cast<uint32_t>(in.requestId), nullptr, in.conn};
  if (self.GetWrToken(m.path.c_str(), nullptr, GXDSYNC_TASK_WRITE, &pending, from) != GX_OK && DSync_Debug)
    self.Log(GXMSG_DSYNC_NO_WRTOKEN, GX_SEV_WARNING, "GET_WRTOKEN");
  return GX_OK;
}

HRESULT GXDSyncRoutes::ReclaimWrite(GXDSyncModule& self, const GXDSIncoming&, GXDSPathRequest& m) {
  self.OnReclaimWrite(m.path);
  return GX_OK;
}

HRESULT GXDSyncRoutes::ReclaimRead(GXDSyncModule& self, const GXDSIncoming&, GXDSPathRequest& m) {
  self.OnReclaimRead(m.path);
  return GX_OK;
}

HRESULT GXDSyncRoutes::WriteReturned(GXDSyncModule& self, const GXDSIncoming& in, GXDSRelinquish& m) {
  self.OnWriteReturned(in.conn, m);
  return GX_OK;
}

HRESULT GXDSyncRoutes::ReadReturned(GXDSyncModule& self, const GXDSIncoming& in, GXDSRelinquish& m) {
  self.OnReadReturned(in.conn, m);
  return GX_OK;
}

HRESULT GXDSyncRoutes::AccessTime(GXDSyncModule& self, const GXDSIncoming&, GXDSAccessTime& m) {
  GXPtr<GXDSyncNode> node = self.NodeLookup(m.path.c_str(), true);
  if (!node) {
    if (DSync_Debug) self.Log(GXMSG_DSYNC_UNKNOWN_PATH, GX_SEV_WARNING, ("UPDATE_ACCESSTIME: " + m.path).c_str());
    return GX_OK;
  }
  // Only the path of the message is used. A member that is neither Primary nor backup leaves its
  // node as it is.
  if (self.OnPrimary())
    self.UpdateAccessTime(node.get());
  else if (self.Mode() & GXDSYNC_MODE_BACKUP)
    self.UpdateAccessTimeOnBackup(node.get());
  return GX_OK;
}

// Sent as a request, the flush is answered once this engine took the list
// and passed it to its backups (kFlushHeld), took it without their
// confirmation (kFlushUnconfirmed), or refused it; an engine that is not the
// Primary says so.
HRESULT GXDSyncRoutes::Flush(GXDSyncModule& self, const GXDSIncoming& in, GXDSAttriListMsg& m) {
  // OnFlush runs only at the Primary, and it runs whether or not an answer is wanted; with request
  // id 0 its result is simply not sent.
  const uint32_t answer = self.OnPrimary() ? self.OnFlush(in.conn, &m) : kFlushNotPrimary;
  if (in.requestId) self.SendStatus(in.conn, in.requestId, answer);
  return GX_OK;
}

HRESULT GXDSyncRoutes::CreateChild(GXDSyncModule& self, const GXDSIncoming& in, GXDSCreateChild& m) {
  if (!self.OnPrimary()) return self.SendStatus(in.conn, in.requestId, 0);
  // The request waits in the parent's queue with its body.
  GXDSWriter body;
  // The raw payload is copied into a buffer of its own, because the request can outlast this
  // message. `request` keeps that buffer alive during the call, as the requester record holds a
  // bare pointer.
  body.Bytes(in.payload, in.length);
  GXPtr<IGXBuffer> request = body.ToBuffer();
  if (!request) return self.SendStatus(in.conn, in.requestId, 0);
  const GXDSyncRequester from{m.host, m.port, static_cast<uint32_t>(in.requestId), request.get(), in.conn};
  // The detour over int32_t keeps the sign where long has 64 bits: 0xFFFFFFFF becomes -1 and not
  // 4294967295. An empty service name is passed as null.
  if (self.CreateChildNode(m.path.c_str(), m.attrs.get(), static_cast<long>(static_cast<int32_t>(m.timeout)), m.options,
                           nullptr, m.cbService.empty() ? nullptr : m.cbService.c_str(), m.cbFlags, from) != GX_OK)
    self.Debug("CREATE_CHILDNODE: CreateChildNode failed\n");
  return GX_OK;
}

HRESULT GXDSyncRoutes::RemoveNode(GXDSyncModule& self, const GXDSIncoming& in, GXDSPathRequest& m) {
  if (!self.OnPrimary()) return self.SendStatus(in.conn, in.requestId, 0);
  GXPtr<GXDSyncNode> node = self.NodeLookup(m.path.c_str(), false);
  if (!node) return self.SendStatus(in.conn, in.requestId, 0);
  // A node with children is not removed. The lock covers only the count and is released before
  // RemoveNode is called with the same node.
  node->NodeLock().Lock(0);
  const bool parent = node->ChildCount() > 0;
  node->NodeLock().Unlock(0);
  if (parent) {
    self.Log(GXMSG_DSYNC_REMOVE_PARENT, GX_SEV_WARNING, m.path.c_str());
    return self.SendStatus(in.conn, in.requestId, 0);
  }
  // The request id goes along, so RemoveNode can answer the requester itself; a failure is only
  // logged here.
  const GXDSyncRequester from{m.host, m.port, static_cast<uint32_t>(in.requestId), nullptr, in.conn};
  if (self.RemoveNode(m.path.c_str(), node.get(), from, false) != GX_OK)
    self.Log(GXMSG_DSYNC_REMOVE_FAILED, GX_SEV_WARNING, m.path.c_str());
  return GX_OK;
}

HRESULT GXDSyncRoutes::NodeRemoved(GXDSyncModule& self, const GXDSIncoming&, std::string& path) {
  self.OnNodeRemoved(path);
  return GX_OK;
}

HRESULT GXDSyncRoutes::ChildChange(GXDSyncModule& self, const GXDSIncoming& in, GXDSChildMsg& m) {
  // The subtype tells OnChildMsg whether the child is added or deleted.
  self.OnChildMsg(in.subtype, m);
  return GX_OK;
}

HRESULT GXDSyncRoutes::PromotionPoll(GXDSyncModule& self, const GXDSIncoming&, GXDSAddrMsg& m) {
  self.OnPromotionPoll(m);
  return GX_OK;
}

HRESULT GXDSyncRoutes::NewPrimary(GXDSyncModule& self, const GXDSIncoming& in, GXDSAddrMsg& m) {
  self.OnNewPrimary(in.conn, m);
  return GX_OK;
}

HRESULT GXDSyncRoutes::GotNewPrimary(GXDSyncModule& self, const GXDSIncoming& in, GXDSAddrMsg& m) {
  // The role is tested here and not by a gate, so a payload that does not decode is refused at any
  // engine, while a good one is ignored outside the Primary.
  if (self.OnPrimary()) self.OnGotNewPrimary(in.conn, m);
  return GX_OK;
}

HRESULT GXDSyncRoutes::PromotionVote(GXDSyncModule& self, const GXDSIncoming& in, GXDSVote& vote) {
  self.OnPromotionVote(in.conn, vote);
  return GX_OK;
}

HRESULT GXDSyncRoutes::ApplyPers(GXDSyncModule& self, const GXDSIncoming&, GXDSPersBundle& bundle) {
  // No membership change while the files are replaced.
  self.m_moduleLock.Lock(1);
  // Moved, not copied: the index image and each data file may be up to 64 MB.
  self.m_pers.ApplyBundle(std::move(bundle));
  self.m_moduleLock.Unlock(1);
  return GX_OK;
}

HRESULT GXDSyncRoutes::NewGeneration(GXDSyncModule& self, const GXDSIncoming&, uint16_t& generation) {
  // Without an index image this changes nothing, which is no error for a backup that has not yet
  // taken a bundle in; the result is therefore not passed on.
  self.m_pers.SetGeneration(generation);
  return GX_OK;
}

HRESULT GXDSyncRoutes::NodeBundle(GXDSyncModule& self, const GXDSIncoming& in, GXDSPackedNode& node) {
  // A list of one lets a single changed node take the same way as a whole tree. A confirmed bundle
  // that went through the queue arrives with request id 0 and gets no second answer; one handled
  // directly is answered after it was applied.
  std::vector<GXDSPackedNode> nodes;
  nodes.push_back(std::move(node));
  self.ApplyNodes(&nodes, "NODE_BUNDLE");
  // Asked to confirm and not confirmed as it was queued.
  if (in.requestId) self.SendStatus(in.conn, in.requestId, 1);
  return GX_OK;
}

// ---- the dispatcher -------------------------------------------------------------

HRESULT GXDSyncModule::HandleMessage(const GXDSIncoming& in) {
  // The steps have a fixed order: find the row, ask its gate, decode, then handle or refuse.
  // Nothing of the payload is read before the gate has agreed.
  const GXDSyncRoutes::Route* route = GXDSyncRoutes::Of(in.subtype);
  if (!route) {
    // Not served by this engine yet: a request is refused, a one-way
    // message dropped.
    if (in.awaited) SendStatus(in.conn, in.requestId, 0);
    return GX_OK;
  }
  // A closed gate counts as handled, and no answer is sent, even to a sender that waits.
  if (route->gate && !route->gate(*this, in)) return GX_OK;
  GXDSCursor cursor(in.payload, in.length);
  HRESULT hr = GX_OK;
  // When the payload decoded, the handler's own result is returned, a failure included; the
  // refusal is only for payloads that did not decode.
  if (route->run(*this, in, cursor, &hr)) return hr;
  return route->refuse(*this, in, cursor.Failed());
}

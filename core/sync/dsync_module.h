// GXDSyncModule (libdistsync): the synchroniser's module. It keeps the tree
// of named nodes (the node table), the path entries through which this
// engine's threads take turns on a path (the path table), the expiry set of
// the nodes with a time-out, and the receive and timer workers.
//
// This engine keeps the tree alone (LOCAL) when no cluster is configured;
// nodes created with GXDSYNC_OPT_LOCAL are kept here in any mode.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdarg>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dsync_expiry.h"
#include "dsync_persist.h"
#include "dsync_records.h"
#include "dsync_settings.h"
#include "dsync_wire.h"
#include "gx/clock.h"
#include "gx/connmgr.h"
#include "gx/dsync.h"
#include "gx/eventmgr.h"
#include "gx/gds.h"
#include "gx/hash.h"
#include "gx/module_base.h"
#include "gx/msgqueue.h"
#include "gx/rwlock.h"
#include "gx/thread.h"

class GXDSyncNode;
class GXDSyncProt;
class GXDSyncCBManager;
class GXDSBrokenConnTable;
class GXDSRecvQmonitor;
class GXTimeoutEntryETC;
struct GXDSyncWorkers;
struct GXDSIncoming;

// Debug switch (configuration value "SyncDebug") and the start-up print of
// a fall-back to LOCAL mode. Exported: tools set them in a running engine.
extern "C" GX_EXPORT uint32_t DSync_Debug;
extern "C" GX_EXPORT uint32_t QA_Log;

inline constexpr GXModuleName kDSyncNames[] = {
    {GX_MODULEDSYNC_NAME, &IID_IGXModuleDSync},
};
inline constexpr GXModuleSurface kDSyncSurface{
    .ownIid = &IID_IGXModuleDSync,
    .names = kDSyncNames,
    .msgDB = "gxdsync",
    .codes = &GX_CFDLL_CODES,
    .eventLog = true,
    .settings = kDSyncSettings,
    .commands = kDSyncCommands,
};

// Node-table and path-table sizes.
inline constexpr unsigned long kDSyncTableBuckets = 16411;
inline constexpr uint32_t kDSyncDefaultTimerInterval = 60;

// In a SENDSTATUS answer beside GXDSYNC_MODE_PRIMARY: a Primary that lost
// every member.
inline constexpr uint32_t kDSyncModeCutOff = 0x10;
// The status of a WRTOKEN_RLNQSHD sent for a grant whose answer did not
// come: the Primary takes it from the writer and ignores it from others.
inline constexpr uint32_t kDSyncMissedGrant = 2;
// The answers to a NODE_FLUSH sent as a request: refused (the sender is not
// the writer, or its copy is older than the Primary's value), taken and held
// by the backups, taken but not confirmed by them, or not looked at (the
// engine is not the Primary). A member that had no answer, or the last one,
// still owes its change (to the Primary it finds).
inline constexpr uint32_t kFlushRefused = 0, kFlushHeld = 1, kFlushUnconfirmed = 2, kFlushNotPrimary = 3,
                          kFlushUnanswered = 0xFFFFFFFF;

class GXDSyncModule final : public GXModuleBase<IGXModuleDSync> {
 public:
  GXDSyncModule();

  // IGXModule: without a context Init refuses (GXE_NOTAVAILABLE) and counts nothing.
  HRESULT Init(IGXObject* argument) override;

  // IGXModuleDSync
  HRESULT GetRootNode(const char* unused, IGXDSyncNode** out) override;
  HRESULT Startup() override;
  HRESULT Shutdown() override { return GX_OK; }
  HRESULT SetEventMgr(IGXObject* manager) override { return m_eventMgr.Set(manager); }
  HRESULT GetEventMgr(IGXObject** out) override { return m_eventMgr.GetObject(out); }
  HRESULT SetThreadMod(IGXObject* threads) override { return m_threads.Set(threads); }
  HRESULT GetThreadMod(IGXObject** out) override { return m_threads.GetObject(out); }
  HRESULT SetConnMgr(IGXObject* connections) override { return m_connMgr.Set(connections); }
  HRESULT GetConnMgr(IGXObject** out) override { return m_connMgr.GetObject(out); }
  HRESULT OnRecvBuffer(IGXConn* connection, unsigned long first, unsigned long type, unsigned long requestId,
                       IGXBuffer* buffer, unsigned long last) override;
  HRESULT GetNode(const char* path, IGXDSyncNode** out) override;
  HRESULT GetData(const char* path, IGXDSyncNode* node, uint16_t* status, uint32_t* pending, unsigned long host,
                  unsigned long port, IGXBuffer* request, unsigned long replyId, IGXConn* connection) override;

  // Tree operations.
  HRESULT CreateChildNode(const char* path, IGXValList* attrs, long timeout, uint16_t options,
                          IGXDSyncNode** out, const char* cbServiceName, unsigned long cbWhenFlag,
                          const GXDSyncRequester& from);
  // A counted reference to the node of that path, or empty.
  GXPtr<GXDSyncNode> NodeLookup(const char* path, bool noUnpack);
  HRESULT RemoveNode(const char* path, GXDSyncNode* node, const GXDSyncRequester& from, bool timedOut);
  HRESULT RemoveNodeFromTree(const char* path, GXDSyncNode* node, const GXDSyncRequester& from);
  HRESULT DoRemoveNode(const char* path, GXDSyncNode* node, const GXDSyncRequester& from);
  HRESULT RemoveChildName(const char* childPath, const GXDSyncRequester& from);
  GXSerialOp* GetOpNode(const char* path);
  void ReleaseOpNode(GXSerialOp* entry);
  void ReleaseAllReqs(GXSerialOp* entry);  // the caller holds entry->lock
  // A high-priority waiter is queued or woken (entry->lock held).
  static bool HighTurn(const GXSerialOp* entry);
  void GetPrimary(uint32_t* host, uint32_t* port);
  bool OnPrimary();
  bool LocalMode();
  // The tree's view of the role: the Primary grants the tokens of the nodes
  // the cluster keeps, the other members ask it for them.
  static constexpr bool kClusterTree = true;
  bool TreeLocal() { return !kClusterTree || LocalMode(); }
  bool TreePrimary() { return kClusterTree && OnPrimary(); }
  uint32_t Mode();

  // Admissions and tokens.
  HRESULT ReaderStart(const char* path, GXDSyncNode* node, uint8_t* gotRead);
  HRESULT WriterStart(const char* path, GXDSyncNode* node, uint8_t* gotWrite, uint32_t intent, uint8_t high);
  // `node`, when the caller holds it, spares the look-up of the path's node.
  HRESULT RdrWrFinish(const char* path, uint32_t mode, uint8_t unlock, GXDSyncNode* node = nullptr);
  // *admitted (when given): the call left an admission for the caller to
  // end (a member's or a local node's write), whatever the role is by then.
  HRESULT GetWrToken(const char* path, GXDSyncNode* node, uint32_t task, uint32_t* pending,
                     const GXDSyncRequester& from, bool* admitted = nullptr);
  HRESULT SendWrToken(const char* path);
  // The calling thread holds the node by Lock, with the write token.
  bool LockedByCaller(const char* path, GXDSyncNode* node);
  HRESULT PostRclmProcess(const char* path);
  // A member's side (dsync_fetch.cpp).
  HRESULT RestoreNodeData(const char* path, IGXBuffer* reply, uint16_t bits);
  HRESULT MemberGetWrToken(const char* path, GXDSyncNode* node);
  void ReturnMissedGrant(const char* path);
  HRESULT MemberGetData(const char* path, GXDSyncNode* node);
  HRESULT VerifyCopy(const char* path, GXDSyncNode* node);
  // A member's read token is trusted for half of SyncReplyTimeoutSeconds
  // from its grant: the Primary takes the token of a reader that does not
  // answer its reclaim in time without telling it (a frozen reader, or one
  // whose answers are held up), and a copy past that is fetched again
  // rather than read. A copy this engine writes keeps its token.
  void EndReadLease(GXDSyncNode* node);
  void OnReclaimRead(const std::string& path);
  void OnReclaimWrite(const std::string& path);
  GXPtr<IGXBuffer> PathRequest(const char* path);
  GXPtr<IGXBuffer> AskPrimary(const char* path, uint32_t subtype);
  // The request to the Primary (SendRecvP) and its reply; the exchange's
  // result in *result.
  GXPtr<IGXBuffer> AskPrimary(GXPtr<IGXBuffer> request, uint32_t subtype, HRESULT* result);
  // The Primary's side (dsync_grant.cpp).
  HRESULT PrimaryGetWrToken(const char* path, GXDSyncNode* node, uint32_t task, uint32_t* pending,
                            const GXDSyncRequester& from);
  HRESULT PrimaryGetData(const char* path, GXDSyncNode* node, uint32_t* pending, const GXDSyncRequester& from);
  HRESULT SendNodeData(GXDSyncNode* node, IGXConn* conn, unsigned long replyId, uint32_t kind);
  void GrantRdToken(GXDSyncNode* node, uint32_t host, uint32_t port, uint32_t task);
  HRESULT InvalRdrs(GXDSyncNode* node, const GXDSyncReqQNode& request, uint32_t* pending, bool noQueueService,
                    uint8_t* moreQueued);
  HRESULT ReclaimWrToken(GXDSyncNode* node, const GXDSyncReqQNode& request, uint32_t* pending);
  void ServeRequest(GXDSyncNode* node, uint32_t* pending, bool noQueueService, uint8_t* moreQueued);
  void ContinueReclaim(GXDSyncNode* node);
  // Creation and removal across engines (dsync_structure.cpp).
  HRESULT MemberCreateChild(const char* path, IGXValList* attrs, long timeout, uint16_t options, IGXDSyncNode** out,
                            const char* cbServiceName, unsigned long cbWhenFlag);
  HRESULT InstallCreated(const char* path, IGXValList* attrs, long timeout, uint16_t options, IGXDSyncNode** out,
                         const char* cbServiceName, unsigned long cbWhenFlag);
  HRESULT MemberRemoveNode(const char* path, GXDSyncNode* node);
  HRESULT PrimaryCreateChild(const char* parentPath, GXDSyncNode* parent, const GXDSyncRequester& from);
  void FinishStructural(GXDSyncNode* node, const GXDSyncReqQNode& head, bool noQueueService, uint8_t* moreQueued);
  void FinishCreate(GXDSyncNode* parent, const GXDSyncReqQNode& head, bool noQueueService, uint8_t* moreQueued);
  void EndStructural(GXDSyncNode* node, const GXDSyncReqQNode& head, uint32_t status, bool noQueueService,
                     uint8_t* moreQueued);
  void OnNodeRemoved(const std::string& path);
  void DropRemoved(const char* path, GXDSyncNode* node);
  void SendNodeRemoved(const char* path);
  void CloseMemberConn(uint32_t host, uint32_t port);
  void OnChildMsg(uint32_t subtype, const GXDSChildMsg& m);
  void SendChildMsg(uint32_t subtype, const char* parentPath, const char* name);
  // A removal's callback (the node's callback flags decide).
  HRESULT InvokeRemoval(GXDSyncNode* node, bool timedOut);
  // The end of a write section taken by GetWrToken: an admission ended,
  // or on the Primary the token given up and the queue served.
  void EndWrite(const char* path, GXDSyncNode* node);
  // A member waiting for the NODE_REMOVED of its removal.
  struct RemovalWait {
    std::mutex mutex;
    std::condition_variable signalled;
    bool done = false;
  };
  std::shared_ptr<RemovalWait> OpenRemovalWait(const char* path);
  void CloseRemovalWait(const char* path);
  void SignalRemoved(const std::string& path);
  // Fail-over (dsync_failover.cpp).
  void OnPrimaryConnBroken(IGXConn* conn);
  void NewPrimary();
  void FailOverPoll(uint32_t delaySeconds);
  void OnPromotionPoll(const GXDSAddrMsg& poller);
  void OnPromotionVote(IGXConn* conn, const GXDSVote& vote);
  void BecomePrimary();
  void OnNewPrimary(IGXConn* conn, const GXDSAddrMsg& m);
  void OnGotNewPrimary(IGXConn* conn, const GXDSAddrMsg& m);
  // A wait for a new Primary's announcement that ran out returns to the
  // Primary this engine had.
  void EndStaleFailOver();
  HRESULT SendOwnAddress(uint32_t host, uint32_t port, uint32_t subtype, GXPtr<IGXConn>* conn);
  bool Reachable(uint32_t host, uint32_t port);
  // Waits (a second at a time) while a fail-over runs.
  void AwaitFailOver();
  // CONN_BROKEN at the Primary: the member that joined over `conn` is lost.
  void OnConnBroken(IGXConn* conn);
  // A member's copies that are not local give up their tokens; with
  // `keepWritten` those that hold the write token keep it and owe their
  // flush, which HandOverCopies sends to a new Primary.
  void DropCopies(bool keepWritten = false);
  void HandOverCopies();
  // A Primary cut off from every member (dsync_isolation.cpp).
  bool CutOff() const { return m_isolated.load(); }
  // The Primary lost its backups and has none confirming (m_backupLost).
  bool NoBackupSinceLoss();
  void NoteMembersLeft();  // the caller holds the module lock
  void QueueRoleCheck();
  bool HandleRoleCheck(GXMsg* message);
  void SeekOtherPrimary();
  void StepDown(uint32_t host, uint32_t port);
  void EndSilentPoll();
  void OnWriteReturned(IGXConn* conn, const GXDSRelinquish& m);
  void OnReadReturned(IGXConn* conn, const GXDSRelinquish& m);
  // One of the kFlush answers.
  uint32_t OnFlush(IGXConn* conn, GXDSAttriListMsg* m);
  void SetQueueBusy(GXDSyncNode* node, uint8_t busy);
  void SetStatusBits(GXDSyncNode* node, uint16_t set, uint16_t clear);
  void Resume(const GXDSyncReqQNode& request);
  static void PeerOf(IGXConn* conn, uint32_t* host, uint32_t* port);
  // A reclaim that gets no answer within SyncReplyTimeoutSeconds counts as
  // answered by an engine that is gone.
  void WatchReclaim(GXDSyncNode* node, uint32_t host, uint32_t port);
  void QueueReclaimCheck(const std::string& path, uint32_t host, uint32_t port, uint32_t seq);
  void OnReclaimTimedOut(const std::string& path, uint32_t host, uint32_t port, uint32_t seq);
  void StopReclaimWatches();
  // The answer to a node's reclaim came: its timer goes.
  void EndReclaimWatch(const std::string& path, uint32_t seq);
  // A message of the module's own on the receive queue; false for others.
  bool HandleInternal(GXMsg* message);

  // Time-outs, access times and callbacks.
  void SetupTimeout(GXDSyncNode* node);
  HRESULT RemoveTimeoutEntry(GXDSyncNode* node);
  HRESULT UpdateTimeoutEntry(GXDSyncNode* node, long expiry);
  void GetTimes(GXDSyncNode* node, long* expiry, long* now);
  HRESULT CheckTimeout();
  void UpdateAccessTime(GXDSyncNode* node);
  void UpdateAccessTimeOnBackup(GXDSyncNode* node);
  // Feeds the timer worker (the periodic timer's call).
  void TimerTick();
  size_t TimeoutEntries();

  // Wall seconds of the module's clock (the real clock unless set).
  long Now() const;
  void SetClock(std::shared_ptr<GXClock> clock);

  // Services and logging for the node and the workers.
  GXPtr<IGXEventMgr> EventMgr() const { return m_eventMgr.Get(); }
  GXPtr<IGXModuleThread> Threads() const { return m_threads.Get(); }
  void Log(unsigned long id, unsigned long severity, const char* text);
  void Log(unsigned long id, unsigned long severity, long number, const char* text);
  // A debug line through GXPrintf while DSync_Debug is set.
  static void Debug(const char* format, ...) __attribute__((format(printf, 1, 2)));

  // The persistent files (dsync_persist.h), named at Init.
  GXDSyncPersistence& Persistence() { return m_pers; }
  // PERS_BUNDLE to a new backup after its tree; NEW_PERS_GEN_NUM to the
  // backups when this engine takes over.
  HRESULT SendPersBundle(GXDSyncServer* server);
  HRESULT SetupNewPersGenNumber();
  void UpdatePersistentAccessTime(GXDSyncNode* node);

  // The configuration module, counted (empty without one).
  GXPtr<IGXModuleGDS> Gds() const { return m_gds; }
  GXDSBrokenConnTable& BrokenConns() { return *m_broken; }
  // The receive-queue monitor (null without a configuration module).
  GXDSRecvQmonitor* Monitor() { return m_monitor.get(); }

  // Transport between the synchronisers (dsync_transport.cpp). Addresses
  // are IPv4 in host order and ports; 0:0 is this engine. SendMsg consumes
  // the caller's buffer reference once its arguments are valid; with `event`
  // the connection and the event come back for RecvMsg.
  HRESULT SendMsg(uint32_t host, uint32_t port, IGXConn** conn, IGXBuffer* buffer, uint32_t subtype,
                  IGXEvent** event);
  // The reply within SyncReplyTimeoutSeconds; releases event and connection.
  HRESULT RecvMsg(IGXConn* conn, IGXEvent* event, IGXBuffer** reply);
  // *inOut: the request in (consumed), the reply out.
  HRESULT SendRecv(uint32_t host, uint32_t port, IGXConn** conn, IGXBuffer** inOut, uint32_t subtype,
                   IGXEvent** event);
  // To the Primary, waiting out a fail-over and retrying with growing pauses
  // (1, 2, 3 ... s, at most 30) until sent, LOCAL or PRIMARY, or until
  // SyncRetryLimitSeconds of pauses (0: no limit).
  HRESULT SendRecvP(IGXConn** conn, IGXBuffer** inOut, uint32_t subtype, IGXEvent** event);
  // The caller keeps its reference to `buffer`.
  HRESULT SendMsgP(IGXBuffer* buffer, unsigned long typeWord);
  void SendFailure(uint32_t host, uint32_t port, IGXConn* conn, unsigned long requestId);
  HRESULT SendStatus(IGXConn* conn, unsigned long requestId, uint32_t status);
  struct Member {
    uint32_t host, port;
    uint16_t rank;
  };
  // To every secondary and client; the members it could not reach.
  std::vector<Member> SendToCluster(uint32_t subtype, IGXBuffer* buffer);
  void SendToBackups(IGXBuffer* buffer, uint32_t subtype);
  void SendToMembers(const char* path, uint32_t subtype);
  int IsConnected(uint32_t host, uint32_t port);
  HRESULT ConnectPrimary();
  // The walk over the Primary and the backups at Startup, or LOCAL.
  void JoinCluster();

  // Membership (dsync_members.cpp).
  HRESULT RegisterServer(const char* name, uint16_t rank);
  // Into the secondary list (or the backup list): a record of that address
  // takes the connection; a new one goes after the records of lower or equal
  // rank. The caller holds the module lock exclusively.
  void AddSecondary(uint32_t host, uint32_t port, IGXConn* conn, uint16_t rank, bool toSecondaries);
  void AddClient(uint32_t host, uint32_t port, IGXConn* conn);
  HRESULT NominateBackup();

  // Copies of nodes on the backups (dsync_replica.cpp). SendNode packs the
  // node and sends it to every backup as NODE_BUNDLE. With `confirmed` each
  // is a request, and the answer true only when every active backup said
  // within SyncReplyTimeoutSeconds that it holds the node (true with no
  // backup to hold it); a write is acknowledged on that answer.
  bool SendNode(GXDSyncNode* node, bool confirmed = false);
  // A backup's answer to a confirmed NODE_BUNDLE, given as the bundle is
  // queued: queued, it is applied before anything that comes after it
  // (a fail-over included). Status 1 from the recorded Primary, else 0.
  void ConfirmBundle(IGXConn* conn, unsigned long requestId);
  // The tree bundle of every node whose queue is not busy, under the bundle
  // lock; the number of nodes in *count.
  HRESULT BuildBundle(GXDSWriter* out, size_t* count);
  // A backup takes decoded nodes in: each found or made, then unpacked
  // (lazily unless persistent). Nothing of a bundle is applied unless all
  // of it decoded.
  void ApplyNodes(std::vector<GXDSPackedNode>* nodes, const char* where);
  // Content received lazily is unpacked before the node is used.
  void ApplyPending(GXDSyncNode* node);
  // The list messages, from the lists as they stand (the caller holds the
  // module lock); empty when a list cannot be packed (no MaxBackups for the
  // backup list).
  GXPtr<IGXBuffer> PackBackupList();
  GXPtr<IGXBuffer> PackSecList();
  GXPtr<IGXBuffer> PackClientList();
  // A list received from the Primary replaces this engine's (under the
  // module lock, taken here).
  void UnpackBackupList(const GXDSBackupList& list);
  void UnpackSecList(const std::vector<GXDSMemberEntry>& list);
  void UnpackClntList(const std::vector<GXDSMemberEntry>& list);
  std::vector<Member> Secondaries();
  std::vector<Member> Backups();
  std::vector<Member> Clients();
  uint32_t OwnHost() const { return m_ownHost; }
  uint32_t OwnPort() const { return m_ownPort; }
  uint32_t MaxBackups() const { return m_maxBackups; }
  bool Connected() const { return m_connected.load(); }
  uint32_t ReplyTimeoutSeconds() const { return m_replyTimeout; }

  // A text report of the role, the lists, the monitor's counts and the
  // nodes (dsync_report.cpp); of one node when `path` names one.
  std::string Report(const char* path);
  // Every node of the table, counted, at this moment.
  std::vector<GXPtr<GXDSyncNode>> AllNodes();
  // "a.b.c.d:port" of an engine's address.
  static std::string AddressText(uint32_t host, uint32_t port);
  std::string NodeReport(GXDSyncNode* node);

  // Pauses the calling thread through the thread service (its clock).
  void Pause(unsigned long seconds);

  // The receive and timer workers.
  void OnRecvWorker();
  void TimerEvtWorker();
  GXMsgQueue* RecvQueue() { return m_recvQueue.get(); }

 private:
  friend struct GXDSyncTestAccess;
  friend struct GXDSyncRoutes;  // the handlers of the served subtypes
  ~GXDSyncModule() override;
  HRESULT Start(IGXContext* context) override;
  void Stop() override;

  void ReadConfiguration(IGXContext* context);
  void RegisterServers();
  void ReleaseMembers();
  // The dispatcher's sender rules (dsync_dispatch.cpp).
  bool SenderAllowed(IGXConn* conn, uint32_t subtype, const uint8_t* payload, size_t length);
  void RefuseSender(IGXConn* conn, uint32_t subtype, const char* why);
  // A payload that does not decode: logged once per connection and subtype
  // with the field; nothing of it is applied.
  void RefuseMessage(IGXConn* conn, uint32_t subtype, const char* field);
  // Sends on a member's connection, or makes one to its address.
  HRESULT SendTo(IGXConn* conn, uint32_t host, uint32_t port, uint32_t subtype, IGXBuffer* buffer);
  // The sends of a nomination and the tree for the new backup (the caller
  // holds the module lock exclusively).
  void SendNominationLists(GXDSyncServer* chosen);
  HRESULT SendTree(GXDSyncServer* chosen);
  void DropBackup(GXDSyncServer* backup);
  void SendToBackupsLocked(IGXBuffer* buffer, uint32_t subtype);
  // Decodes and handles a message that passed the sender rules, by the
  // table of its subtype (dsync_routes.cpp).
  HRESULT HandleMessage(const GXDSIncoming& in);
  void ForgetSender(IGXConn* conn);
  // The reply wait of a request sent with SendMsg (bounded).
  HRESULT AwaitReply(IGXConn* conn, IGXEvent* event, IGXBuffer** reply);
  uint32_t ClusterValue(IGXGDSKey* clusters, const char* valueName, uint32_t fallback);
  void StartQueue(std::unique_ptr<GXMsgQueue>* queue, bool receive);
  void InitRootNode();
  HRESULT InsertNode(GXDSyncNode* node);
  GXPtr<GXDSyncNode> TakeNodeOut(const char* path);
  HRESULT CreateHere(const char* path, const char* parentPath, IGXValList* attrs, long timeout, uint16_t options,
                     IGXDSyncNode** out, const char* cbServiceName, unsigned long cbWhenFlag);
  // Blocks the calling thread in the path entry's queue until it is woken;
  // the caller holds entry->lock, which is given up while it waits.
  HRESULT Block(GXSerialOp* entry, std::unique_lock<std::recursive_mutex>& held, uint16_t mode, bool high);
  void WakeOne(GXSerialOp* entry);
  GXPtr<IGXThread> CurrentThread();

  // Services, each behind one holder face.
  mutex_t m_clientMutex;
  GXServiceSlot<IGXEventMgr> m_eventMgr{IID_IGXEventMgr, m_clientMutex};
  GXServiceSlot<IGXModuleThread> m_threads{IID_IGXModuleThread, m_clientMutex};
  GXServiceSlot<IGXConnMgr> m_connMgr{IID_IGXConnMgr, m_clientMutex};
  GXHolder<GXDSyncModule, IGXEventMgrClient, &GXDSyncModule::SetEventMgr, &GXDSyncModule::GetEventMgr,
           GX_CFDLL_CODES>
      m_emc{this};
  GXHolder<GXDSyncModule, IGXModuleThreadClient, &GXDSyncModule::SetThreadMod, &GXDSyncModule::GetThreadMod,
           GX_CFDLL_CODES>
      m_tc{this};
  GXHolder<GXDSyncModule, IGXConnMgrClient, &GXDSyncModule::SetConnMgr, &GXDSyncModule::GetConnMgr,
           GX_CFDLL_CODES>
      m_cc{this};
  IUnknown* Face(const GUID& iid) override;

  GXPtr<IGXModuleGDS> m_gds;
  GXRWLock m_moduleLock;  // the mode word, the primary record, the member lists
  GXRWLock m_bundleLock;
  std::unique_ptr<GXDSyncCBManager> m_callbacks;
  std::unique_ptr<GXDSBrokenConnTable> m_broken;
  std::unique_ptr<GXDSRecvQmonitor> m_monitor;
  std::atomic<uint32_t> m_mode{0};  // written under the module lock
  GXDSyncAddr* m_primary = nullptr;
  uint32_t m_maxBackups = 0;
  uint32_t m_maxHops = 0;
  uint32_t m_ownHost = 0;
  uint32_t m_ownPort = 0;
  std::string m_clusterName;
  uint16_t m_ownRank = 0;
  uint32_t m_curBackups = 0;
  std::atomic<bool> m_connected{false};
  std::atomic<bool> m_failover{false};
  std::atomic<bool> m_bundling{false};  // a tree bundle is being built and sent
  const void* m_primaryConn = nullptr;  // compared only, not counted
  // Fail-over, under the module lock: the candidate polled (port 0: none),
  // the Primary lost and when.
  uint32_t m_polleeHost = 0, m_polleePort = 0;
  uint32_t m_oldPrimaryHost = 0, m_oldPrimaryPort = 0;
  long m_failoverSince = 0;
  long m_pollSince = 0;  // when the pollee took the poll
  // A Primary that lost every member: set when the last one goes, cleared
  // when one joins; when it last asked its SyncServers, and when it last
  // heard from a member (nodes changed since then reached no one for sure).
  std::atomic<bool> m_isolated{false};
  // A Primary that dropped a hot backup and has had none confirm a change
  // since: the dropped one may be cut off and take over on the other side,
  // so a change held by no backup is acknowledged to no one. Cleared by a
  // backup's confirmation, or when every SyncServer answers and none is a
  // Primary (SeekOtherPrimary).
  std::atomic<bool> m_backupLost{false};
  long m_lastSeek = 0;
  std::atomic<long> m_lastHeard{0};
  // The SyncServers other than this engine, as configured.
  std::vector<Member> m_syncServers;
  // The waits of a fail-over (cluster values, read and never written back).
  uint32_t m_failoverDelay = 10;   // FailOverDelaySeconds
  uint32_t m_polleeWait = 2;       // PolleeWaitSeconds
  uint32_t m_voteRetry = 5;        // VoteRetrySeconds
  uint32_t m_reconnectPause = 5;   // ReconnectPauseSeconds
  // The member lists, under the module lock; each record counted once here.
  std::vector<GXDSyncServer*> m_backups;
  std::vector<GXDSyncServer*> m_secondaries;
  std::vector<GXDSyncClient*> m_clients;
  uint32_t m_replyTimeout = 60;  // SyncReplyTimeoutSeconds
  uint32_t m_retryLimit = 0;     // SyncRetryLimitSeconds, 0: none
  // Connections and subtypes already logged for a broken sender rule.
  std::mutex m_refusedMutex;
  std::set<std::pair<const void*, uint32_t>> m_refused;
  uint32_t m_timerInterval = kDSyncDefaultTimerInterval;
  // The timer of each node's outstanding reclaim (a node has one at a
  // time), with its callback and the reclaim's number, by path: replaced by
  // the node's next reclaim, ended by the answer or when it fires.
  struct ReclaimWatch {
    GXPtr<IGXEventTimerCallback> callback;
    GXPtr<IGXEvent> timer;
    uint32_t seq = 0;
  };
  std::mutex m_watchMutex;
  std::unordered_map<std::string, ReclaimWatch> m_watches;

  GXDSyncPersistence m_pers;
  std::mutex m_removalMutex;
  std::unordered_map<std::string, std::shared_ptr<RemovalWait>> m_removals;

  std::mutex m_nodeTableMutex;
  GXHashTable m_nodeTable{GX_HASHKEY_TEXT, kDSyncTableBuckets, 0};
  std::mutex m_opTableMutex;
  GXHashTable m_opTable{GX_HASHKEY_TEXT, kDSyncTableBuckets, 0};
  std::mutex m_rootMutex;
  GXPtr<GXDSyncNode> m_root;
  bool m_startedUp = false;
  bool m_setUp = false;

  std::mutex m_timeoutMutex;
  GXDSyncExpiry m_expiry;

  // The clock Now() reads, without a lock: every clock set is kept until
  // the module goes, so a reader never sees one freed.
  std::atomic<GXClock*> m_clock;
  std::mutex m_clockMutex;  // the kept clocks
  std::vector<std::shared_ptr<GXClock>> m_clocks;

  std::unique_ptr<GXMsgQueue> m_recvQueue;
  std::unique_ptr<GXMsgQueue> m_timerQueue;
  std::shared_ptr<GXDSyncWorkers> m_workers;
  GXPtr<IGXEventTimerCallback> m_timerCallback;
  GXPtr<IGXEvent> m_timer;
  GXPtr<GXDSyncProt> m_prot;
};

// A path entry held for the length of a scope.
class GXDSyncOpHold {
 public:
  GXDSyncOpHold(GXDSyncModule* module, const char* path) : m_module(module), m_entry(module->GetOpNode(path)) {}
  ~GXDSyncOpHold() {
    if (m_entry) m_module->ReleaseOpNode(m_entry);
  }
  GXDSyncOpHold(const GXDSyncOpHold&) = delete;
  GXDSyncOpHold& operator=(const GXDSyncOpHold&) = delete;
  GXSerialOp* operator->() const { return m_entry; }
  GXSerialOp* get() const { return m_entry; }
  explicit operator bool() const { return m_entry != nullptr; }

 private:
  GXDSyncModule* m_module;
  GXSerialOp* m_entry;
};

// The path of a child: the parent's path, "/" unless the parent is the
// root, the name. Names that are empty or hold '/' are refused (they would
// reach another node), and so is a parent's path and name of
// GXDSYNC_NAME_ROOM bytes or more.
bool GXDSyncChildPath(const char* parent, const char* name, std::string* out);
// Parent path and child name of a path; false for a path without '/' or the root.
bool GXDSyncSplitPath(const char* path, std::string* parent, std::string* name);

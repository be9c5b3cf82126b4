// GXDSyncNode: one node of the synchronised tree as this engine knows it. It
// is an element of the module's node table (its key is its path) and counted.
//
// Locks: the node lock (reader/writer) guards the attributes, the child
// names and the times (an access takes it shared and moves the access time
// by compare-and-swap); the status bits, the sticky owner and the
// return-write-token flag are read and changed under the path entry's lock
// (GXSerialOp); the module's time-out mutex guards the time-out entry.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gx/basic.h"
#include "gx/dsync.h"
#include "gx/hash.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "gx/light_rwlock.h"
#include "gx/thread.h"
#include "gx/value.h"
#include "dsync_children.h"
#include "dsync_expiry.h"
#include "dsync_records.h"
#include "dsync_wire.h"

class GXDSyncModule;
class GXDSyncAddr;

class GXDSyncNode final : public IGXDSyncNode, public GXHashEl {
 public:
  // attrs is copied key by key into a list of the node's own.
  GXDSyncNode(GXDSyncModule* module, const char* path, IGXValList* attrs, uint16_t options, long now);

  // IGXObject
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;
  // IGXLock
  HRESULT Lock(unsigned long mode, uint8_t* data, unsigned long length) override;
  HRESULT Unlock(unsigned long mode, uint8_t* data, unsigned long length) override;
  HRESULT ChangeMode(unsigned long from, unsigned long to, uint8_t* data, unsigned long length) override;
  // IGXDSyncNode
  HRESULT GetNode(const char* name, uint16_t flags, IGXDSyncNode** out) override;
  HRESULT GetData(const char* const* keys, IGXValList** out) override;
  HRESULT CreateChildNode(const char* name, IGXValList* attrs, unsigned long timeout, uint16_t options,
                          IGXDSyncNode** out) override;
  HRESULT GetChildNodeByOrd(unsigned long ord, IGXDSyncNode** out) override;
  HRESULT SetData(IGXValList* attrs, uint16_t flags) override;
  HRESULT RemoveNode() override;
  HRESULT GetTimeout(unsigned long* out) override;
  HRESULT GetACL(IGXObject** out) override;
  HRESULT SetACL(IGXObject* acl) override;
  HRESULT GetOptions(unsigned long* out) override;
  HRESULT SetOptions(unsigned long options) override;
  HRESULT DeleteData(const char* const* keys) override;
  HRESULT GetChildCount(unsigned long unused, unsigned long* out) override;
  HRESULT CreateChildNodeWithCB(const char* name, IGXValList* attrs, unsigned long timeout, uint16_t options,
                                const char* cbServiceName, unsigned long cbWhenFlag, IGXDSyncNode** out) override;
  HRESULT SwapOut() override;
  // The class's own three-argument form: no effect.
  HRESULT ChangeMode(unsigned long mode, uint8_t* data, unsigned long length);

  const char* getPath() const { return getKey().text(); }
  // The node's own list, counted, or empty.
  GXPtr<IGXValList> getAttrList();
  std::string getCBServiceName();
  void setCBServiceName(const char* name);  // null or "" store none
  bool NodeValid() const { return true; }
  bool IsEmpty() const { return (status & GXDSYNC_STATUS_RDTOKEN) == 0; }

  // Child names (under the node lock, write mode to change them).
  void AddChildName(const char* name, bool checkDuplicate);
  void DeleteChildName(const char* name);
  unsigned long ChildCount() const { return static_cast<unsigned long>(m_children.Count()); }
  unsigned long ChildCapacity() const { return m_children.Capacity(); }
  const std::string& ChildName(size_t i) const { return m_children.At(i); }
  const GXDSyncChildNames& Children() const { return m_children; }

  // The node's request queue: Enqueue answers 1 when it was empty before;
  // Dequeue drops the head and answers 1 when entries remain.
  int EnqueueRequest(uint32_t host, uint32_t port, uint32_t replyId, uint32_t task, IGXBuffer* buffer,
                     IGXConn* conn, IGXThread* thread);
  int DequeueRequest();
  // Takes every request out of the queue.
  std::deque<GXDSyncReqQNode> TakeRequests();
  // Drops the queued requests of that engine for that task; answers how
  // many went, and in *head whether the head was one of them.
  size_t DropRequestsOf(uint32_t host, uint32_t port, uint32_t task, bool* head);

  // Unlinks and destroys the working-set entry of that address.
  void RemoveMember(uint32_t host, uint32_t port);
  // Drops the whole working set and the writer.
  void ClearMembers();
  void SetMembers(GXDSyncAddr* first);
  // The working set's addresses (under the node lock).
  std::vector<std::pair<uint32_t, uint32_t>> MemberAddresses() const;

  // The packed form (dsync_pack.cpp); the caller holds the node lock.
  // GetNodeSize is the exact size PackNode writes.
  uint32_t GetNodeSize();
  HRESULT PackNode(uint8_t* dst);
  // The same into `size` bytes, the size GetNodeSize gave.
  HRESULT PackNode(uint8_t* dst, uint32_t size);
  // Takes a decoded node in (the caller holds the node lock in write mode):
  // the head at once, the content at once or, `lazy` and not persistent,
  // when the node is next used (UnpackNodeContent).
  HRESULT UnpackNode(GXDSPackedNode&& packed, bool touch, bool lazy);
  HRESULT UnpackNodeContent(bool touch);
  bool ContentPending() const { return m_hasPending.load(std::memory_order_acquire); }
  // The writer's address, when there is one (under the node lock).
  bool Writer(uint32_t* host, uint32_t* port) const;
  // The member of that address becomes the writer (none when not a member).
  void SetWriter(uint32_t host, uint32_t port);
  void ClearWriter() { m_writer = nullptr; }
  // A working-set entry for that address at the head, unless one is there;
  // true when it was added.
  bool AddMember(uint32_t host, uint32_t port);
  // The first working-set entry, skipping that address when `skip`.
  bool FirstMemberExcept(bool skip, uint32_t host, uint32_t port, uint32_t* outHost, uint32_t* outPort) const;
  // The list of a NODE_FLUSH takes the place of the node's (counted).
  void ReplaceAttrs(IGXValList* list);
  // The contents of a GETDATA or GET_WRTOKEN reply (under the node lock).
  void InstallContents(GXDSNodeData&& d, long now);
  // A copy of the request at the head of the queue; false when empty.
  bool HeadRequest(GXDSyncReqQNode* out);
  bool RequestsWaiting();
  // This thread holds the node by Lock, and its write token has gone since.
  bool LockLost(GXSerialOp* entry);
  // NODE_FLUSH of the node's list to the Primary, retried as SendMsgP
  // retries; false when it could not be sent (the change is then owed).
  bool FlushToPrimary();

  GXLightRWLock& NodeLock() { return m_lock; }
  std::mutex& ParentLock() { return m_parentLock; }

  // Fields the module's operations read and write under the locks above.
  // The fields an access reads (options, status, the node lock, the times
  // and the time-out entry) come first and together, so that a touch reads
  // one or two cache lines of the node.
  // Fixed once the node is in the table.
  uint16_t options;
  // Changed under the path entry's lock; read by some without it.
  std::atomic<uint16_t> status{0};

 private:
  GXLightRWLock m_lock;

 public:
  int32_t timeout = 0;
  std::atomic<uint32_t> lastAccessPush{0};  // the second of the last access that moved the expiry
  // Under the module's time-out mutex: &expiryEntry while the node is in
  // the expiry set, null otherwise.
  GXDSyncTimeoutEntry* timeoutEntry = nullptr;
  GXDSyncTimeoutEntry expiryEntry;
  uint32_t baseTime;
  uint32_t accessOffset = 0;
  uint32_t cbWhenFlag = 0;
  GXPtr<IGXThread> stickyOwner;
  uint8_t returnWriteToken = 0;
  // A member's change that did not reach the Primary: flushed again before
  // the write token leaves.
  std::atomic<uint8_t> flushOwed{0};
  // The count of the attribute changes the Primary took, carried with every
  // copy it hands out and sent back with a member's change: the Primary
  // takes a change only when it was made on its current value (a change made
  // on an older copy would undo the ones taken since). A member's copy holds
  // the count it was made on; its change taken, it is one more.
  std::atomic<uint32_t> version{0};
  // On a member: the second its read token last came from the Primary.
  std::atomic<long> readSince{0};
  uint8_t queueBusy = 0;
  // On the Primary: the second the node was last sent to the backups (or
  // would have been, with none).
  std::atomic<uint32_t> changedAt{0};
  int32_t persSlot = -1;
  // On the Primary, under the node lock: the engine a reclaim was sent to
  // (port 0: none).
  uint32_t rclmHost = 0, rclmPort = 0;
  uint32_t rclmSeq = 0;  // counts the reclaims sent, for their time-outs
  // The node's own use of its path entry while it is in the node table, so
  // that operations on a live node find the entry made.
  GXSerialOp* pathEntry = nullptr;

 private:
  ~GXDSyncNode() override;
  HRESULT ReadSection(bool* fetched, bool logFetch);
  template <class Change>
  HRESULT WriteSection(const char* what, Change change);
  HRESULT GiveBackOnFailure(bool admitted);
  bool IsDeleted();

  GXDSyncModule* m_module;  // not counted: the module outlives its nodes' use
  GXBasic m_ref;
  GXDllLock m_dllLock;
  std::mutex m_parentLock;
  std::mutex m_attrMutex;           // the attribute pointer itself
  GXPtr<IGXValList> m_attrs;
  std::string m_cbService;
  GXDSyncAddr* m_workSet = nullptr;
  GXDSyncAddr* m_writer = nullptr;
  std::mutex m_requestMutex;
  std::deque<GXDSyncReqQNode> m_requests;
  GXDSyncChildNames m_children;
  // Content received lazily, until first use (under the node lock).
  std::unique_ptr<GXDSNodeContent> m_pending;
  std::atomic<bool> m_hasPending{false};
};

// Object pools (libobjpoolmgr): named pools of reusable objects (database
// connections, component instances) that extension code and the Java pool
// bridge reserve and return.
//
// A pool asks its evaluation (IGXObjectEvaluation, supplied by whoever makes
// the pool) what an object is: how one is made, whether it suits a
// requester, how it is prepared for one, cleaned up and destroyed. Objects
// are grouped by a hint that the evaluation derives from the requester. The
// pool's algorithm (IGXPoolAlgo; a default one when none is given) picks the
// object a requester gets, the waiting requester a return wakes and the
// idle objects that go. A requester that finds no object and no room waits
// up to the pool's MaxWait seconds.
//
// Settings, below the instance key's POOLS\<name> (or, when that instance
// has no POOLS key, below CCS0's), all unsigned numbers; a key
// POOLS\<name>\ENGINES\<engine ID> replaces the pool's key for the engines of
// that ID:
//   MaxPoolSize      most objects in the pool                  required
//   SteadyPoolSize   size the monitor shrinks the pool toward  required
//   MaxWait          seconds a requester may wait              required
//   UnusedMaxLife    seconds an idle object may stay unused    required
//   MonitorInterval  seconds between monitor cycles            30
//   DebugLevel       0, 1 or 2: how much the pool logs         0
#pragma once

#include "gx/iids.h"
#include "gx/results.h"
#include "gx/types.h"
#include "gx/unknown.h"

// {E6976EE0-6B75-11D1-98F2-0060082DACBE}
inline constexpr GUID PoolManagerGUID =
    GX_GUID(0xE6976EE0, 0x6B75, 0x11D1, 0x98, 0xF2, 0x00, 0x60, 0x08, 0x2D, 0xAC, 0xBE);

inline constexpr char GX_OBJECTPOOLMANAGER_NAME[] = "IID_IGXObjectPoolManager";

// Interfaces that the pool library's own classes answer only to each other:
// each gives the object behind it (GetImpl), so that the library never takes
// an outside object for one of its own.
// {DEAC1AF0-A96B-11D1-98FD-0060082DACBE}
inline constexpr GUID IID_IMYPoolHash =
    GX_GUID(0xDEAC1AF0, 0xA96B, 0x11D1, 0x98, 0xFD, 0x00, 0x60, 0x08, 0x2D, 0xAC, 0xBE);
// {FE234AF0-6BB8-11D1-98F2-0060082DACBE}
inline constexpr GUID IID_IMYPoolElement =
    GX_GUID(0xFE234AF0, 0x6BB8, 0x11D1, 0x98, 0xF2, 0x00, 0x60, 0x08, 0x2D, 0xAC, 0xBE);
// {AAB9F4D0-6BB8-11D1-98F2-0060082DACBE}
inline constexpr GUID IID_IMYReqAgent =
    GX_GUID(0xAAB9F4D0, 0x6BB8, 0x11D1, 0x98, 0xF2, 0x00, 0x60, 0x08, 0x2D, 0xAC, 0xBE);

// Pool names hold at most this many characters; hints at most this many
// (the evaluation writes a hint into GX_POOL_HINT_SIZE bytes).
inline constexpr unsigned long GX_POOL_NAME_MAX = 102;
inline constexpr unsigned long GX_POOL_HINT_SIZE = 512;

// Wake-up reasons of the thread service's Wait as the pools use them.
inline constexpr unsigned long GX_POOL_WAKE_TIMEOUT = 0;  // the wait ran out
inline constexpr unsigned long GX_POOL_WAKE_MONITOR = 1;  // a monitor is asked to run a cycle now
inline constexpr unsigned long GX_POOL_WAKE_STOP = 2;     // a monitor is asked to stop
inline constexpr unsigned long GX_POOL_WAKE_RETURN = 3;   // a waiting requester: an object came back
inline constexpr unsigned long GX_POOL_WAKE_GIVEUP = 4;   // a waiting requester: stop waiting
// The thread priority a requester runs at while it waits.
inline constexpr unsigned long GX_POOL_WAIT_PRIORITY = 99;

// Message ids (facility 0x41, database "objpoolmgr").
enum : unsigned long {
  GXM_POOL_KEY_MISSING = 0x80410001,
  GXM_POOL_POOLS_MISSING = 0x80410002,
  GXM_POOL_VALUE_MISSING = 0x80410003,
  GXM_POOL_DESTROYED = 0x80410004,
  GXM_POOL_CREATE_FAILED = 0x80410005,
  GXM_POOL_NO_HINT = 0x80410006,
  GXM_POOL_INIT_FAILED = 0x80410007,
  GXM_POOL_MATCH_FAILED = 0x80410008,
  GXM_POOL_RELEASE_FAILED = 0x80410009,
  GXM_POOL_STEAL_FAILED = 0x8041000A,
  GXM_POOL_UNINIT_FAILED = 0x8041000B,
  GXM_POOL_IDLE_DIRTY = 0x8041000C,
  GXM_POOL_IDLE_SHRINK = 0x8041000D,
  GXM_POOL_RETURNED_DIRTY = 0x8041000E,
  GXM_POOL_IDLE_EXPIRED = 0x8041000F,
  GXM_POOL_CREATED = 0x80410010,
  GXM_POOL_RESERVED = 0x80410011,
  GXM_POOL_STOLEN = 0x80410012,
  GXM_POOL_GAVE_UP = 0x80410013,
  GXM_POOL_RETURNED = 0x80410014,
  GXM_POOL_MONITOR_ENDS = 0x80410015,
  GXM_POOL_STATUS = 0x80410017,
  GXM_POOL_FOREIGN_RETURN = 0x80410018,
};

// ---------------------------------------------------------------------------
// What a pool holds and asks: outside interfaces, implemented by the pool's
// users. Every string argument named `poolName` is the pool's name.

// A pooled object. The pool tells it the element that holds it (an opaque
// pointer it gives back through GetPoolElement) and asks whether it is dirty
// (broken: never matched again, destroyed on return).
struct IGXPoolObject : IGXObject {
  virtual HRESULT SetPoolElement(void* element) = 0;
  virtual HRESULT GetPoolElement(void** element) = 0;
  virtual HRESULT SetPoolObjectDirty() = 0;
  virtual HRESULT IsPoolObjectDirty(char* dirty) = 0;

 protected:
  ~IGXPoolObject() = default;
};

// The pool's evaluation. A result other than 0 is a failure.
struct IGXObjectEvaluation : IGXObject {
  // *match nonzero: `object` suits `requestor`.
  virtual HRESULT MatchObject(const char* poolName, IGXObject* requestor, IGXPoolObject* object,
                              char* match) = 0;
  // *allowed nonzero: `object` may be destroyed so that `requestor` gets a new one.
  virtual HRESULT StealObject(const char* poolName, IGXObject* requestor, IGXPoolObject* object,
                              char* allowed) = 0;
  // Writes the requester's hint into `hint` (`size` bytes, zeroed by the pool).
  virtual HRESULT GetHint(const char* poolName, IGXObject* requestor, char* hint, unsigned long size) = 0;
  virtual HRESULT CreateObject(const char* poolName, IGXObject* requestor, IGXPoolObject** out) = 0;
  virtual HRESULT InitObject(const char* poolName, IGXObject* requestor, IGXPoolObject* object) = 0;
  virtual HRESULT UninitObject(const char* poolName, IGXPoolObject* object) = 0;
  // Destroys what the object holds; the pool then lets its reference go.
  // The last argument is always 0.
  virtual HRESULT ReleaseObject(const char* poolName, IGXPoolObject* object, unsigned long reserved) = 0;

 protected:
  ~IGXObjectEvaluation() = default;
};

// ---------------------------------------------------------------------------
// The pool and what an algorithm sees of it.

struct IGXObjectPool : IGXObject {
  // The object a requester gets (counted), or GXE_NOTAVAILABLE after MaxWait,
  // for a disabled pool and when the evaluation fails.
  virtual HRESULT ReserveObject(IGXObject* requestor, IGXPoolObject** out) = 0;
  // Gives back an object this pool handed out; any other object is refused
  // with GXE_NOTAVAILABLE.
  virtual HRESULT ReturnObject(IGXPoolObject* object) = 0;

 protected:
  ~IGXObjectPool() = default;
};

// One element of a pool: a place that holds one pooled object.
struct IGXPoolElement : IGXObject {
  virtual HRESULT ElemGetPoolObject(IGXPoolObject** out) = 0;
  // Attaches `object` (or none) and hands the one it replaces, counted, to *old.
  virtual HRESULT ElemSetPoolObject(IGXPoolObject* object, IGXPoolObject** old) = 0;
  // Seconds since the epoch at which the element last became unreserved.
  virtual HRESULT ElemGetTimeReturned(long* out) = 0;
  // Copies the hint, cut to `length` bytes with its terminator.
  virtual HRESULT ElemGetHint(char* buffer, unsigned long length) = 0;

 protected:
  ~IGXPoolElement() = default;
};

// A waiting requester.
struct IGXPoolAgent : IGXObject {
  virtual HRESULT AgentGetHint(char* buffer, unsigned long length) = 0;
  virtual HRESULT AgentGetVirtual(IGXObject** out) = 0;  // the requester, counted

 protected:
  ~IGXPoolAgent() = default;
};

// The queue of waiting requesters, in arrival order. Walk it holding its
// lock: QueLockQ, QueReset, QueNext until none, QueUnlockQ.
struct IGXPoolQueue : IGXObject {
  virtual HRESULT QueLockQ() = 0;
  virtual HRESULT QueNext(IGXPoolAgent** out) = 0;
  virtual HRESULT QueReset() = 0;
  virtual HRESULT QueUnlockQ() = 0;

 protected:
  ~IGXPoolQueue() = default;
};

// The pool as its algorithm sees it. Every operation answers 0. The pool
// lock is re-entrant: an algorithm takes it (PoolLockPool), resets the
// cursor, walks it with PoolNext and lets it go (PoolUnlockPool); a cursor
// reset outside a holding of the lock gives no elements.
struct IGXPoolHash : IGXObject {
  virtual HRESULT PoolGetUnusedObjectLife(unsigned long* out) = 0;
  virtual HRESULT PoolGetMaxSize(unsigned long* out) = 0;
  virtual HRESULT PoolGetSteadySize(unsigned long* out) = 0;
  virtual HRESULT PoolGetNumTotal(unsigned long* out) = 0;
  virtual HRESULT PoolGetNumReserved(unsigned long* out) = 0;
  virtual HRESULT PoolGetNumUnreserved(unsigned long* out) = 0;
  virtual HRESULT PoolGetObjectEval(IGXObjectEvaluation** out) = 0;
  virtual HRESULT PoolGetPoolName(char* buffer, unsigned long length) = 0;
  // A new unreserved element under `hint`, holding `object` (or none).
  virtual HRESULT PoolInsert(IGXPoolObject* object, const char* hint, IGXPoolElement** out) = 0;
  virtual HRESULT PoolIsEnabled(char* out) = 0;
  virtual HRESULT PoolLockPool() = 0;
  virtual HRESULT PoolNext(IGXPoolElement** out) = 0;
  virtual HRESULT PoolRemove(IGXPoolElement* element) = 0;
  virtual HRESULT PoolReset(const char* hint) = 0;  // the elements of one hint, oldest first
  virtual HRESULT PoolResetLRU() = 0;               // unreserved, least recently returned first
  virtual HRESULT PoolResetMRU() = 0;               // unreserved, most recently returned first
  virtual HRESULT PoolSetReserved(IGXPoolElement* element, char reserved) = 0;
  virtual HRESULT PoolUnlockPool() = 0;

 protected:
  ~IGXPoolHash() = default;
};

// A pool's policy.
struct IGXPoolAlgo : IGXObject {
  // The element a requester gets, marked reserved and with its object
  // initialised for the requester; 0 and none when the requester should
  // wait; GXE_NOTAVAILABLE when it should give up.
  virtual HRESULT SelectForReserve(IGXPoolHash* pool, const char* hint, IGXObject* requestor,
                                   IGXPoolElement** out) = 0;
  // The waiting requester to wake for `object`, returned under `hint`.
  // Called with the queue's lock held.
  virtual HRESULT SelectForWakeup(IGXPoolHash* pool, IGXPoolQueue* queue, const char* hint,
                                  IGXPoolObject* object, IGXPoolAgent** out) = 0;
  // Drops idle and dirty objects (the monitor calls it every cycle).
  virtual HRESULT LowerPoolLevel(IGXPoolHash* pool) = 0;

 protected:
  ~IGXPoolAlgo() = default;
};

// ---------------------------------------------------------------------------
// The manager, registered as "IID_IGXObjectPoolManager".

struct IGXObjectPoolManager : IGXObject {
  // The pool `name`, made from the settings below POOLS\<configName> (the
  // name when configName is null) if the manager has none of that name yet;
  // an existing pool is given as it is. `algorithm` null: the default one.
  // GXE_NOTAVAILABLE for a null, empty or too long name, a missing
  // evaluation or missing settings.
  virtual HRESULT CreateObjectPool(const char* name, const char* configName, IGXObjectEvaluation* evaluation,
                                   IGXPoolAlgo* algorithm, IGXObjectPool** out) = 0;
  // Takes the pool out of the manager. A pool of the manager's making takes
  // no more reservations, still takes returns, and ends once drained.
  virtual HRESULT ReleaseObjectPool(const char* name) = 0;
  // The named pool (counted), or 0 and none.
  virtual HRESULT GetObjectPool(const char* name, IGXObjectPool** out) = 0;
  // Registers a pool of the caller's own under `name`, replacing any other.
  virtual HRESULT AddObjectPool(const char* name, IGXObjectPool* pool) = 0;

 protected:
  ~IGXObjectPoolManager() = default;
};

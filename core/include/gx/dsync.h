// The synchroniser (libdistsync, "IID_IGXModuleDSync"): a tree of named
// nodes, each with an attribute value list, children, options, a time-out
// and a callback service. IGXLock and IGXDSyncNode are the node's faces,
// IGXModuleDSync the module's, IGXDSyncCallback what a callback service
// answers.
//
// Codes: 0 success; GXE_POINTER a missing argument or an ordinal out of
// range; GXE_NOTAVAILABLE refused (deleted node, bad name or path, no token).
#pragma once

#include <cstdint>

#include "gx/module.h"
#include "gx/types.h"
#include "gx/unknown.h"
#include "gx/value.h"

struct IGXConn;
struct IGXBuffer;

// {3D856177-CC77-1349-ADF5-0800208055C0}: libdistsync.
inline constexpr GUID CLSID_GXModuleDSync_Basic =
    GX_GUID(0x3D856177, 0xCC77, 0x1349, 0xAD, 0xF5, 0x08, 0x00, 0x20, 0x80, 0x55, 0xC0);

// Context names.
inline constexpr char GX_MODULEDSYNC_NAME[] = "IID_IGXModuleDSync";
inline constexpr char GX_DSYNCPROT_NAME[] = "IID_IGXProt_DSync";

// Node options (16 bits, fixed at creation). The low four bits are the type.
enum : uint16_t {
  GXDSYNC_OPT_LOCAL = 0x1,              // kept by this engine only
  GXDSYNC_OPT_CLUSTER = 0x2,
  GXDSYNC_OPT_DISTRIB = 0x4,
  GXDSYNC_OPT_TYPEMASK = 0xF,
  GXDSYNC_OPT_TIMEOUT_ABSOLUTE = 0x10,  // the time-out is an absolute expiry time
  GXDSYNC_OPT_TIMEOUT_CREATE = 0x20,    // expires time-out seconds after creation
  GXDSYNC_OPT_PERSISTENT = 0x100,
};

// Node status (16 bits).
enum : uint16_t {
  GXDSYNC_STATUS_RDTOKEN = 0x1,  // this engine holds a valid copy
  GXDSYNC_STATUS_WRTOKEN = 0x2,  // the write token is held
  GXDSYNC_STATUS_STICKY = 0x8,   // Lock holds the write token until Unlock
  GXDSYNC_STATUS_DELETED = 0x10, // removed; the object lives until its last reference
};

// Writer intents of an admission.
enum : uint32_t {
  GXDSYNC_INTENT_WRITE = 0,
  GXDSYNC_INTENT_RECLAIM = 17,   // a write-token reclaim from the primary
  GXDSYNC_INTENT_STICKY = 33,    // a removal's sticky write
};

// Tasks a write token is taken for.
enum : uint32_t {
  GXDSYNC_TASK_WRITE = 2,
  GXDSYNC_TASK_CRTCN = 4,   // create a child
  GXDSYNC_TASK_REMVND = 8,  // remove a node
  GXDSYNC_TASK_REMVCN = 16, // remove a child's name
};

// When a node's callback service runs.
enum : uint32_t {
  GXDSYNC_CB_WHEN_TIMEOUT = 1,
  GXDSYNC_CB_WHEN_REMOVE = 2,
};

// SetData flags: replace the whole list instead of merging into it.
inline constexpr uint16_t GXDSYNC_SETDATA_REPLACE = 0x1000;

// Mode word of the module.
enum : uint32_t {
  GXDSYNC_MODE_PRIMARY = 0x1,
  GXDSYNC_MODE_SECONDARY = 0x2,
  GXDSYNC_MODE_BACKUP = 0x4,
  GXDSYNC_MODE_LOCAL = 0x100,
};

// The event bit a waiting admission sleeps on.
inline constexpr unsigned long GXDSYNC_WAKE_BIT = 0x4000000;

// A child's path is refused when its parent's path and its name together
// reach this many bytes; the longest path is one byte more (the '/').
inline constexpr size_t GXDSYNC_NAME_ROOM = 256;
inline constexpr size_t GXDSYNC_PATH_MAX = GXDSYNC_NAME_ROOM;

// Keys of the value list a callback service is given.
inline constexpr char GX_CB_KEY_PATH[] = "GX_CB_KEY_PATH";
inline constexpr char GX_CB_KEY_NODE_NAME[] = "GX_CB_KEY_NODE_NAME";
inline constexpr char GX_CB_KEY_TIMEOUT[] = "GX_CB_KEY_TIMEOUT";
inline constexpr char GX_CB_KEY_TIMEDOUT[] = "GX_CB_KEY_TIMEDOUT";
inline constexpr char GX_CB_KEY_FLAGS[] = "GX_CB_KEY_FLAGS";
// A number in a node's attributes: nonzero suppresses the next callback.
// Either way the key is taken out when the node goes.
inline constexpr char GX_CB_KEY_DISABLE[] = "GX_CB_KEY_DISABLE";

struct IGXLock : IGXObject {
  virtual HRESULT Lock(unsigned long mode, uint8_t* data, unsigned long length) = 0;
  virtual HRESULT Unlock(unsigned long mode, uint8_t* data, unsigned long length) = 0;
  virtual HRESULT ChangeMode(unsigned long from, unsigned long to, uint8_t* data, unsigned long length) = 0;

 protected:
  ~IGXLock() = default;
};

struct IGXDSyncNode : IGXLock {
  // The child of that name; flags are ignored.
  virtual HRESULT GetNode(const char* name, uint16_t flags, IGXDSyncNode** out) = 0;
  // A copy of the attributes: every value (keys null, or keys[0] null) or the
  // listed keys of a null-terminated array. *out is null when nothing was copied.
  virtual HRESULT GetData(const char* const* keys, IGXValList** out) = 0;
  virtual HRESULT CreateChildNode(const char* name, IGXValList* attrs, unsigned long timeout,
                                  uint16_t options, IGXDSyncNode** out) = 0;
  virtual HRESULT GetChildNodeByOrd(unsigned long ord, IGXDSyncNode** out) = 0;
  // Merges attrs into the node's list, or replaces it (GXDSYNC_SETDATA_REPLACE).
  virtual HRESULT SetData(IGXValList* attrs, uint16_t flags) = 0;
  virtual HRESULT RemoveNode() = 0;
  virtual HRESULT GetTimeout(unsigned long* out) = 0;
  virtual HRESULT GetACL(IGXObject** out) = 0;
  virtual HRESULT SetACL(IGXObject* acl) = 0;
  virtual HRESULT GetOptions(unsigned long* out) = 0;
  virtual HRESULT SetOptions(unsigned long options) = 0;
  // Removes the listed keys, or every value and the list itself (keys null).
  virtual HRESULT DeleteData(const char* const* keys) = 0;
  virtual HRESULT GetChildCount(unsigned long unused, unsigned long* out) = 0;
  virtual HRESULT CreateChildNodeWithCB(const char* name, IGXValList* attrs, unsigned long timeout,
                                        uint16_t options, const char* cbServiceName,
                                        unsigned long cbWhenFlag, IGXDSyncNode** out) = 0;
  virtual HRESULT SwapOut() = 0;

 protected:
  ~IGXDSyncNode() = default;
};

// What a callback service answers (found in the context by the name a node
// was given). Execute gets the node's attributes with the GX_CB_KEY_ values.
struct IGXDSyncCallback : IGXObject {
  virtual HRESULT Init(IGXObject* argument) = 0;
  virtual HRESULT Uninit(IGXObject* argument) = 0;
  virtual HRESULT Execute(IGXValList* list) = 0;

 protected:
  ~IGXDSyncCallback() = default;
};

struct IGXModuleDSync : IGXModule {
  virtual HRESULT GetRootNode(const char* unused, IGXDSyncNode** out) = 0;
  // Called once by the engine after Init, with its listener open.
  virtual HRESULT Startup() = 0;
  virtual HRESULT Shutdown() = 0;
  virtual HRESULT SetEventLog(IGXObject* log) = 0;
  virtual HRESULT GetEventLog(IGXObject** out) = 0;
  virtual HRESULT SetEventMgr(IGXObject* manager) = 0;
  virtual HRESULT GetEventMgr(IGXObject** out) = 0;
  virtual HRESULT SetThreadMod(IGXObject* threads) = 0;
  virtual HRESULT GetThreadMod(IGXObject** out) = 0;
  virtual HRESULT SetConnMgr(IGXObject* connections) = 0;
  virtual HRESULT GetConnMgr(IGXObject** out) = 0;
  // A synchroniser message (message kind 8), as the protocol manager hands it.
  virtual HRESULT OnRecvBuffer(IGXConn* connection, unsigned long first, unsigned long type,
                               unsigned long requestId, IGXBuffer* buffer, unsigned long last) = 0;
  virtual HRESULT GetNode(const char* path, IGXDSyncNode** out) = 0;
  // Makes this engine's copy of a node current (a thread of this engine
  // passes requester 0:0). *status gets the node's status.
  virtual HRESULT GetData(const char* path, IGXDSyncNode* node, uint16_t* status, uint32_t* pending,
                          unsigned long host, unsigned long port, IGXBuffer* request,
                          unsigned long replyId, IGXConn* connection) = 0;

 protected:
  ~IGXModuleDSync() = default;
};

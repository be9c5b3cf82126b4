// Remote requests (libreqremote): a request made on one engine runs on
// another. The module hands out proxy request managers for peer engines
// (FindReqMgr); their requests travel as kind-6 messages, the peer's output
// streams back, and the final reply fills the local output list. Its
// IGXNewRequest starts an AppLogic of this engine by name.
//
// Context names registered at the first Init:
//   "IID_IGXModuleReqRemote"  the module
//   "IID_IGXNewRequest"       the new-request interface
//   "IID_IGXProt_Req"         the kind-6 protocol (also added to "IID_IGXProtMgr")
#pragma once

#include "gx/module.h"
#include "gx/types.h"
#include "gx/unknown.h"

struct IGXOrder;

// {CE021A40-8B5D-11CF-970C-0020AFED9A65}: libreqremote.
inline constexpr GUID CLSID_GXModuleReqP_Basic =
    GX_GUID(0xCE021A40, 0x8B5D, 0x11CF, 0x97, 0x0C, 0x00, 0x20, 0xAF, 0xED, 0x9A, 0x65);

inline constexpr char GX_MODULEREQREMOTE_NAME[] = "IID_IGXModuleReqRemote";
inline constexpr char GX_NEWREQUEST_NAME[] = "IID_IGXNewRequest";
inline constexpr char GX_PROT_REQ_NAME[] = "IID_IGXProt_Req";

// The value every request made for a message from a peer carries (type 11,
// 1), so that it is never sent on to another engine.
inline constexpr char GX_FROMPEER[] = "GX_frompeer";

struct IGXModuleReqRemote : IGXModule {
  // The request manager for the engine at address (IPv4, host order) and
  // port: 0/0 gives this engine's default manager ("IID_IGXRequestMgr"),
  // any other pair a proxy manager, the same one for the same pair.
  virtual HRESULT FindReqMgr(unsigned long address, unsigned short port, IGXObject** out) = 0;

 protected:
  ~IGXModuleReqRemote() = default;
};

// Flags of IGXNewRequest.
constexpr unsigned long GXNEWREQ_NOWAIT = 1;

struct IGXNewRequest : IGXObject {
  // Runs the AppLogic of that name on this engine: waits for its end (0 when
  // it ended done; run on the calling thread where the request manager lets
  // it, IGXRequestRunHere), or with GXNEWREQ_NOWAIT returns once it is queued.
  virtual HRESULT NewRequest(char* name, IGXObject* in, IGXObject* out, unsigned long a, unsigned long b,
                             unsigned long flags) = 0;
  // Queues it and gives an order that is done when the request ends.
  virtual HRESULT NewRequestAsync(char* name, IGXObject* in, IGXObject* out, unsigned long a,
                                  unsigned long b, unsigned long flags, IGXOrder** order) = 0;

 protected:
  ~IGXNewRequest() = default;
};

// Asked of a peer engine's request (a proxy of FindReqMgr's managers) by a
// creator that waits for its end: the waiting thread reads the peer's
// answers itself rather than being woken by the thread that read them.
// Output, notification of the clients, the reply time-out and a broken
// connection are as after SetState(3).
struct IGXRequestWait : IGXObject {
  // Sends the request, as SetState(3) does, and returns once it ended:
  // GX_OK with *status 3 (done) or 1 (failed; also when it was killed
  // meanwhile). A request that could not be sent gives that failure at
  // once, as SetState(3) does, and its creator kills it.
  virtual HRESULT SendAndWait(unsigned long* status) = 0;
  // How the request was lost after it went out: GXE_CONN_CLOSED when its
  // connection broke before the final reply, GXE_CONN_TIMEOUT when that reply
  // did not come within the reply time-out, 0 when a reply ended it (or it
  // has not ended). A lost request may have run on the peer, wholly or in
  // part: it is not to be run again elsewhere.
  virtual HRESULT LostBy(HRESULT* why) {
    if (why) *why = 0;
    return GXE_NOTAVAILABLE;
  }

 protected:
  ~IGXRequestWait() = default;
};

// The holder through which the context hands the remote module to a user
// (the unit binder).
struct IGXModuleReqRemoteClient : IGXObjectClient {
 protected:
  ~IGXModuleReqRemoteClient() = default;
};

// The context's new-request service ("IID_IGXNewRequest") asked to run the
// AppLogic that `name` designates: a braced class id that the class table
// lists (gx/class_table.h), or an AppLogic name. NewRequest waits for its
// end; NewRequestAsync gives an order that is done when it ends. Results: the
// service's; GXE_NOTAVAILABLE without a context, the context's code without
// the service, GXE_GDS_NOTFOUND for a class id the table does not list.
struct IGXContext;
HRESULT GXContextNewRequest(IGXContext* context, const char* name, IGXObject* in, IGXObject* out,
                            unsigned long host, unsigned long port, unsigned long flags);
HRESULT GXContextNewRequestAsync(IGXContext* context, const char* name, IGXObject* in, IGXObject* out,
                                 unsigned long host, unsigned long port, unsigned long flags, IGXOrder** order);

// *isBean = 1 when the list holds a byte block under "EnterpriseBeanMsg".
extern "C" HRESULT GXReqPIsBean(IGXObject* list, char* isBean);

// GXRequestPNotify: the receiving side of one request message. It reads the
// message, routes it to a local (or the next engine's) request manager,
// starts the request there with its output streaming back to the sender,
// and sends the final reply when the request ends. Every request it makes
// carries "GX_frompeer", so the unit binder never sends it on.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "gx/basic.h"
#include "gx/object.h"
#include "gx/conn.h"
#include "gx/module_glue.h"
#include "gx/notify.h"
#include "gx/protmgr.h"
#include "gx/ptr.h"
#include "gx/reqmgr.h"
#include "gx/request.h"
#include "gx/stream.h"
#include "remote_messages.h"

class GXReqPModule;

namespace gx::reqp {

class GXRequestPNotify final : public IGXNotify {
 public:
  explicit GXRequestPNotify(GXReqPModule* module);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT OnNotify(IGXObject* source, unsigned long kind, unsigned long a, unsigned long b,
                   unsigned long value) override;

  // Starts the local request of the message; any failure is answered with a
  // failed final reply (GXE_CF_FAIL).
  HRESULT MsgRecv(IGXConn* conn, unsigned long first, unsigned long type, unsigned long requestKey,
                  IGXBuffer* buffer);
  // The final reply, sent once: the output stream is closed first, so no
  // output follows the reply.
  HRESULT MsgSend(unsigned long status, IGXObject* output);

 private:
  ~GXRequestPNotify() { Answered(); }
  HRESULT Start(IGXBuffer* buffer);
  // The request no longer counts among the module's received ones of its
  // connection.
  void Answered();
  // The manager that runs the request, and its step list, both from the
  // module's context (request_routing.cpp).
  HRESULT Route(IGXContext* context, const GUID& classId, IGXValList* input, IGXRequestMgr** out);
  static HRESULT StepList(IGXContext* context, bool bean, IGXObject** out);
  // Runs the taken request on the calling thread; false when it is to be queued.
  bool RunHere(IGXProtHandOff* handOff, IGXRequestMgr* manager, IGXRequestAdmin* request);

  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<GXReqPModule> m_module;
  std::mutex m_mutex;  // the connection, the stream and the header, once other threads may see them
  uint8_t m_header[kHeaderBytes] = {};
  GXPtr<IGXConn> m_conn;
  GXPtr<IGXStream> m_stream;
  unsigned long m_requestKey = 0;
  GXPtr<IGXValList> m_input, m_output;
  std::atomic<bool> m_replied{false};
  // The final reply of a request that ended on the receiving thread within
  // Start: sent once Start has returned (that thread's alone).
  GXPtr<IGXBuffer> m_lateReply;
  std::atomic<bool> m_inFlight{false};  // counted in the module's received requests of m_conn
  bool m_alone = false;                 // the only one of m_conn when it came
};

}  // namespace gx::reqp

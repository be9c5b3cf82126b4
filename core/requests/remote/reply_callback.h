// GXRequestPCC: the sender's end of one request message. Chunks (0xF00D)
// go to the local output stream, the final reply (0xBEEF) flushes it and
// ends the proxy with the reply's status and output; a lost connection
// (Cancel) ends it failed.
#pragma once

#include <atomic>

#include "gx/basic.h"
#include "gx/object.h"
#include "gx/conn.h"
#include "gx/ptr.h"
#include "gx/stream.h"
#include "request_proxy.h"

namespace gx::reqp {

class GXRequestPCC final : public IGXConnCallback {
 public:
  GXRequestPCC(GXRequestPAdmin* proxy, IGXStream* stream);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT Execute(IGXBuffer* buffer, unsigned long first, unsigned long type, unsigned long a,
                  unsigned long b) override;
  HRESULT Cancel(unsigned long reason) override;
  long AddReq() override;
  long GetReq() override { return m_requests.load(); }
  long RemoveReq() override;

 private:
  ~GXRequestPCC() = default;

  GXBasic m_ref;
  std::atomic<long> m_requests{0};
  GXPtr<GXRequestPAdmin> m_proxy;
  GXPtr<IGXStream> m_stream;
};

}  // namespace gx::reqp

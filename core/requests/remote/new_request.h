// GXNewRequestCli: the client of one IGXNewRequest call. It waits for the
// request's end (an event, or an order for NewRequestAsync) and may capture
// the request's output: with "gx_stream_catch", the caller's flag 1 or
// "gx_client_type" "ocl", unless "gx_stream_ignore"; the bytes come back
// in the output list as "gx_stream_data", and "gx_stream_catch_passthru"
// passes them on to the request's stream as well.
#pragma once

#include <atomic>
#include <string>

#include "gx/basic.h"
#include "gx/object.h"
#include "gx/eventmgr.h"
#include "gx/module_glue.h"
#include "gx/notify.h"
#include "gx/order.h"
#include "gx/ptr.h"
#include "gx/stream.h"
#include "gx/value.h"

namespace gx::reqp {

// An order that cannot be cancelled.
class GXNewRequestOrder final : public GXOrder {
 public:
  explicit GXNewRequestOrder(IGXContext* context) : GXOrder(context) {}
  HRESULT Cancel() override { return GXE_NOTAVAILABLE; }
};

class GXNewRequestCli final : public IGXNotify {
 public:
  GXNewRequestCli(IGXContext* context, const char* name, IGXObject* in, IGXObject* out, unsigned long a,
                  unsigned long b, unsigned long flags);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT OnNotify(IGXObject* source, unsigned long kind, unsigned long a, unsigned long b,
                   unsigned long value) override;

  // Bit 0 makes the event, bit 1 the order; then the capture is set up.
  HRESULT Init(unsigned long what);
  HRESULT Wait();
  HRESULT GetOrder(IGXOrder** out);
  unsigned long Ending() const { return m_ending.load(); }

  HRESULT StreamSetup();
  HRESULT StreamCleanup();

 private:
  ~GXNewRequestCli() = default;

  GXBasic m_ref;
  GXPtr<IGXContext> m_context;
  std::string m_name;
  GXPtr<IGXValList> m_in, m_out;
  unsigned long m_flags;
  GXPtr<IGXEvent> m_event;
  GXPtr<GXNewRequestOrder> m_order;
  std::atomic<unsigned long> m_ending{0};
  bool m_capture = false;
  GXPtr<IGXStreamBuffer> m_buffer;
  GXPtr<IGXStream> m_replaced;
};

}  // namespace gx::reqp

// The front door's notify client on a request it started. OnNotify runs on
// the handler thread under the request's notify mutex, so it only hands the
// end of the request to the event loop: no socket I/O, no Release of the
// request, nothing that could wait.
#pragma once

#include <atomic>
#include <memory>

#include "gx/basic.h"
#include "gx/notify.h"
#include "gx/object.h"
#include "http/request_completion_queue.h"

namespace gx::engine {

class GXHttpRequestNotify final : public IGXNotify {
 public:
  GXHttpRequestNotify(std::shared_ptr<RequestCompletionQueue> queue, uint64_t connection,
                      uint64_t ticket)
      : m_queue(std::move(queue)), m_connection(connection), m_ticket(ticket) {}

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)

  // Hands on the first end notification (kind 0x40000 | end); later ones
  // and other kinds are ignored.
  HRESULT OnNotify(IGXObject* source, unsigned long kind, unsigned long a, unsigned long b,
                   unsigned long value) override;

 private:
  ~GXHttpRequestNotify() = default;

  GXBasic m_ref;
  // Shared, so that a request that ends after the loop has stopped still
  // has somewhere to put its end.
  std::shared_ptr<RequestCompletionQueue> m_queue;
  const uint64_t m_connection;
  const uint64_t m_ticket;
  std::atomic<bool> m_handedOn{false};
};

}  // namespace gx::engine

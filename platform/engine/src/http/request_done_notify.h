// The front door's notify client on a request it started. OnNotify runs on
// the thread that ended the request, outside the request's locks: it makes
// the reply there (request_end.h: the request is killed and released, the
// reply written without waiting where the loop allows) and hands the end to
// the event loop; nothing in it waits. An end reached on the loop itself,
// while the loop runs the request's first steps (EndHereScope), is not
// queued: the loop takes it as the steps return.
#pragma once

#include <atomic>
#include <memory>

#include "gx/basic.h"
#include "gx/notify.h"
#include "gx/object.h"
#include "gx/recycled.h"
#include "http/request_completion_queue.h"
#include "http/request_end.h"

namespace gx::engine {

// While the loop thread runs the steps of the request whose end is `end`:
// its end, reached on this thread, is marked instead of queued.
class EndHereScope {
 public:
  explicit EndHereScope(const RequestEnd* end);
  ~EndHereScope();
  EndHereScope(const EndHereScope&) = delete;
  EndHereScope& operator=(const EndHereScope&) = delete;
  // Whether the request ended on this thread inside the scope.
  bool Ended() const;
};

class GXHttpRequestNotify final : public IGXNotify, public GXRecycled<GXHttpRequestNotify> {
 public:
  GXHttpRequestNotify(std::shared_ptr<RequestCompletionQueue> queue, uint64_t connection,
                      uint64_t ticket, std::shared_ptr<RequestEnd> end)
      : m_queue(std::move(queue)), m_connection(connection), m_ticket(ticket), m_end(std::move(end)) {}

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)

  // Hands on the first end notification (kind 0x40000 | end), with the
  // reply made (and written, where it may be) on the notifying thread;
  // later ones and other kinds are ignored.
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
  // Holds the request until its end: the end takes it, which lets go of
  // this notify too.
  std::shared_ptr<RequestEnd> m_end;
  std::atomic<bool> m_handedOn{false};
};

}  // namespace gx::engine

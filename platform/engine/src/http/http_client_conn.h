// The connection a web request is prepared with (PrepRequest): the HTTP
// client as the request sees it. An HTTP client is not an engine, so no
// engine message travels on it: the message and stream operations answer
// GXE_NOTAVAILABLE, except the load balancer's redirect (Send of type
// 0x05010003), whose text is kept for the reply. Close asks the front door
// to end the client's connection after the reply.
//
// The object may outlive the client's socket (a request holds it until its
// last release), so it keeps copies of what it tells and no link to the
// event loop.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "gx/basic.h"
#include "gx/conn.h"
#include "gx/object.h"
#include "gx/stream.h"
#include "gx/recycled.h"
#include "http/http_request_text.h"

namespace gx::engine {

class GXHttpConn final : public IGXConn, public GXRecycled<GXHttpConn> {
 public:
  explicit GXHttpConn(HttpEndpoints ends) : m_ends(std::move(ends)) {}

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT Close() override;
  HRESULT Send(unsigned long first, unsigned long type, unsigned long requestKey,
               const uint8_t* data, unsigned long length, unsigned long reserved) override;
  HRESULT SendBuffer(unsigned long first, unsigned long type, unsigned long requestKey,
                     IGXBuffer* buffer, unsigned long reserved) override;
  HRESULT SendBufferRequest(unsigned long type, IGXBuffer* buffer, IGXEvent** event) override;
  HRESULT SendBufferRequestCallback(unsigned long type, IGXBuffer* buffer,
                                    IGXConnCallback* callback, unsigned long reserved) override;
  HRESULT GetNextBuffer(IGXEvent* event, unsigned long wait, IGXBuffer** out,
                        unsigned long* value) override;
  HRESULT RecvBuffer(unsigned long* first, unsigned long* type, unsigned long* requestKey,
                     IGXBuffer** out) override;
  HRESULT CreateStream(unsigned long kind, unsigned long requestKey, IGXStream** out) override;
  HRESULT SendBufferWithEvent(unsigned long first, unsigned long type, unsigned long requestKey,
                              unsigned long reserved, IGXBuffer* buffer, IGXEvent** event) override;
  HRESULT ConnBreakDetection(unsigned long on) override;

  const HttpEndpoints& Endpoints() const { return m_ends; }
  bool CloseRequested() const { return m_closeRequested.load(); }
  // The text of the redirect the request sent, or empty.
  std::string Redirect() const;

 private:
  ~GXHttpConn() = default;

  GXBasic m_ref;
  const HttpEndpoints m_ends;
  std::atomic<bool> m_closeRequested{false};
  mutable std::mutex m_mutex;
  std::string m_redirect;  // under m_mutex
};

}  // namespace gx::engine

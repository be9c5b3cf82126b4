// Runs an HTTP request on the engine's request manager and turns its end
// into the reply:
//
//   start   the AppLogic is found (404 when the class table has none); a
//           result cache hit is answered from the parsed request when the
//           steps ahead of it allow (cached_answer.h), else the
//           request text written (400 for a field name that cannot be), and
//           a request made with NewRequest on "IID_IGXRequestMgr" with the
//           step list "GXRequest_StepList_HTTP", an input list holding
//           "GX_reqstart" and a new output list; PrepRequest gives it an
//           IGXConn for the client, a stream buffer as "GX_stream" and the
//           text; a notify client is added. The steps that do not wait
//           run on the loop (IGXRequestRunHere::RunUntilWait: a result
//           cache hit ends there) and a handler thread takes the request at
//           the first that may (where the manager cannot run it here, or
//           its text is longer than 64 KiB, it is queued). Anything that fails here answers 503 and is logged (a
//           failure that repeats the last one is not logged again).
//   finish  on the thread that ended the request (request_end.h): the
//           request is Killed (so the manager's table keeps no finished
//           request), then: done gives 200 with what was written to the
//           stream, of the page's content type (page_content_type.h);
//           failed gives 500 with the error recorded on the request
//           (GXReqError), escaped (400 when the AppLogic refused its input
//           with 0x80240006, 502 when the engine that ran it was lost
//           before it answered, 504 when it did not answer within the reply
//           time-out, 503 when no engine can run a Java class); handed on
//           (a redirect) gives 307 to the chosen engine's front door, or 502
//           when it cannot be found
//           (sticky_redirect.h). With HTTP\Sticky the input asks for a
//           sticky engine and the reply sets a new client's token. Cookies
//           are SameSite=Lax, and Secure with HTTP\ReachedOverTLS.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "gx/context.h"
#include "gx/ptr.h"
#include "gx/request.h"
#include "gx/stream.h"
#include "http/http_client_conn.h"
#include "http/http_reply.h"
#include "http/http_request.h"
#include "http/http_request_text.h"
#include "http/http_settings.h"
#include "http/request_completion_queue.h"

namespace gx::engine {

inline constexpr char kHttpStepList[] = "GXRequest_StepList_HTTP";
// The input value the cache step reads the start time from: milliseconds of
// the clock GXGetTimeNS reads, low 32 bits, type 19.
inline constexpr char kRequestStartValue[] = "GX_reqstart";

// One request on its way through the request manager, with everything the
// reply is made from.
struct StartedRequest {
  GXPtr<IGXRequestAdmin> request;
  GXPtr<IGXStreamBuffer> output;
  GXPtr<GXHttpConn> connection;
  bool headOnly = false;
  GXPtr<IGXValList> input;  // read again for "GX_eng"
  GXPtr<IGXValList> values;  // the AppLogic's output values (session cookies)
  GUID classId{};
  HttpRequest redirectable;  // path and query, for a redirect's Location
  bool secureCookies = false;  // HTTP\ReachedOverTLS
};

class RequestEnd;

// What the loop keeps of a running request: which one it is and its end,
// which the thread that ends it shares (request_end.h).
struct RunningRequest {
  uint64_t ticket = 0;
  std::shared_ptr<RequestEnd> end;
  // It ended while it was started, its steps run on the loop (a result
  // cache hit): the end holds its reply and no completion comes.
  bool ended = false;
};

// The last failure to start a request, shared by the runners of every
// loop: a failure that hits every request alike is logged once, not once
// per request or per loop.
class HttpStartFailures {
 public:
  // True when `failure` differs from the last one (which it becomes).
  bool IsNew(const std::string& failure);
  // A request started: the next failure is logged again.
  void Clear() {
    if (m_any.load(std::memory_order_relaxed)) ClearSlow();
  }

 private:
  void ClearSlow();
  std::mutex m_lock;
  std::string m_last;  // under m_lock
  std::atomic<bool> m_any{false};
};

class HttpRequestRunner {
 public:
  HttpRequestRunner(GXPtr<IGXContext> context, std::shared_ptr<RequestCompletionQueue> queue,
                    HttpStartFailures& failures, uint32_t maxFormFields = kDefaultMaxFormFields,
                    bool sticky = false, bool secureCookies = false)
      : m_context(std::move(context)),
        m_queue(std::move(queue)),
        m_failures(failures),
        m_maxFormFields(maxFormFields),
        m_sticky(sticky),
        m_secureCookies(secureCookies) {}

  // True when the request runs (*running filled with `end`, which holds
  // the request until it ends; the end arrives on the queue under
  // connection and ticket); false with the reply to send now (a cache hit
  // answered ahead of the request, or a refusal).
  bool Start(const HttpRequest& request, const HttpEndpoints& ends, uint64_t connection,
             uint64_t ticket, std::shared_ptr<RequestEnd> end, RunningRequest* running,
             HttpReply* reply);

  // The reply of a request that ended with `end` (GXREQ_END_...); called
  // on the thread that ended it.
  static HttpReply Finish(StartedRequest started, unsigned long end);

  // Ends a request whose reply nobody will send (the engine stops).
  static void Abandon(StartedRequest started);

 private:
  HRESULT Create(const GUID& classId, RequestText text, const HttpRequest& request,
                 const HttpEndpoints& ends, uint64_t connection, uint64_t ticket,
                 const std::shared_ptr<RequestEnd>& end, StartedRequest* started,
                 const char** failed, bool* ended);

  GXPtr<IGXContext> m_context;
  std::shared_ptr<RequestCompletionQueue> m_queue;
  HttpStartFailures& m_failures;
  uint32_t m_maxFormFields;
  bool m_sticky;
  bool m_secureCookies;
};

}  // namespace gx::engine

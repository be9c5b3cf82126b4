#include "http/http_request_runner.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine_messages.h"
#include "gx/binder.h"
#include "gx/connmgr.h"
#include "gx/context_functions.h"
#include "gx/iids.h"
#include "gx/notify.h"
#include "gx/reqmgr.h"
#include "gx/request_step.h"
#include "gx/request_tokens.h"
#include "gx/value.h"
#include "http/applogic_route.h"
#include "http/cached_answer.h"
#include "http/http_request_text.h"
#include "http/page_content_type.h"
#include "http/request_done_notify.h"
#include "http/request_end.h"
#include "http/session_cookie.h"
#include "http/sticky_redirect.h"

namespace gx::engine {
namespace {

// The nonzero Execute result the execute step leaves in the output.
constexpr char kExecResultValue[] = "GX_execres";
// A longer request text (a large body) is read on a handler thread, with
// every step after it: the loop, which every client shares, takes no long
// turn for one of them.
constexpr size_t kLoopTextMax = 64 * 1024;

std::string CodeText(HRESULT code) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%08X", static_cast<unsigned>(code));
  return text;
}

std::string ClassIdText(const GUID& classId) {
  char text[GX_GUID_STRING_SIZE];
  GXGUIDToString(&classId, text);
  return text;
}

GXPtr<IGXValList> NewList() { return GXPtr<IGXValList>::Adopt(GXCreateValList()); }

GXPtr<IGXValList> InputList() {
  GXPtr<IGXValList> input = NewList();
  if (!input) return input;
  GXVALUE start{};
  start.ulVal = static_cast<uint32_t>(GXGetTimeNS() / 1000000);
  GXSetValList(input.get(), kRequestStartValue, GXVT_UI4, start);
  return input;
}


std::string StreamBytes(IGXStreamBuffer* stream) {
  unsigned long size = 0;
  if (!stream || stream->GetSize(&size) != GX_OK || size == 0) return {};
  std::string bytes(size, '\0');
  unsigned long read = 0;
  stream->Read(0, reinterpret_cast<uint8_t*>(bytes.data()), size, &read);
  bytes.resize(read);
  return bytes;
}

// Failures that are not the AppLogic's own, by the code recorded: the
// engine that ran the request was lost before it answered, did not answer
// within the reply time-out, or no engine could run it. An AppLogic that
// refused its input (kInputRefused) failed through the client's fault: 400.
// Any other failure is 500.
constexpr HRESULT kInputRefused = 0x80240006;  // a form field too long or malformed
int AppLogicFailureStatus(HRESULT code) { return code == kInputRefused ? 400 : 500; }
struct FailureStatus {
  HRESULT code;
  int status;
  const char* why;
};
constexpr FailureStatus kFailureStatuses[] = {
    {GXE_CONN_CLOSED, 502,
     "An engine the request needed stopped or lost its connection before it answered; the request was not run "
     "again."},
    {GXE_CONN_TIMEOUT, 504,
     "An engine the request needed did not answer within its reply time-out; the request was not run again."},
    {GXE_BIND_NOJAVA, 503, "No Java engine can take this AppLogic now, and this engine runs no Java classes."},
};

// The reply of a failed request: its status, and a page with the recorded
// error, else the Execute result the output holds.
HttpReply FailureReply(IGXRequestAdmin* request) {
  auto face = GXPtr<IGXRequestAdmin>::Share(request).as<IGXRequest>(IID_IGXRequest);
  HRESULT code = 0;
  std::string text;
  if (face && GXReqGetError(face.get(), &code, &text) == GX_OK) {
    std::string detail = (text.empty() ? std::string("The request failed.") : text) + " (" + CodeText(code) + ")";
    for (const FailureStatus& row : kFailureStatuses)
      if (row.code == code) return ErrorReply(row.status, std::string(row.why) + " " + detail);
    return ErrorReply(AppLogicFailureStatus(code), detail);
  }
  GXPtr<IGXObject> out;
  if (face) face->GetDataOut(out.put());
  int32_t result = 0;
  if (GXGetValListInt(out.as<IGXValList>(IID_IGXValList).get(), kExecResultValue, &result) == GX_OK)
    return ErrorReply(AppLogicFailureStatus(static_cast<HRESULT>(result)),
                      "The AppLogic failed (" + CodeText(static_cast<HRESULT>(result)) + ").");
  return ErrorReply(500, "The request failed without recording an error.");
}

// The output list the request ended with: the cached one on a hit (the
// cache check made it the request's output), else its own.
GXPtr<IGXValList> EndedOutput(const StartedRequest& running) {
  auto face = running.request.as<IGXRequest>(IID_IGXRequest);
  GXPtr<IGXObject> out;
  if (face && face->GetDataOut(out.put()) == GX_OK && out)
    if (auto list = out.as<IGXValList>(IID_IGXValList)) return list;
  return running.values;
}

}  // namespace

bool HttpStartFailures::IsNew(const std::string& failure) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_any.store(true, std::memory_order_relaxed);
  if (failure == m_last) return false;
  m_last = failure;
  return true;
}

void HttpStartFailures::ClearSlow() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_last.clear();
  m_any.store(false, std::memory_order_relaxed);
}

bool HttpRequestRunner::Start(const HttpRequest& request, const HttpEndpoints& ends,
                              uint64_t connection, uint64_t ticket, std::shared_ptr<RequestEnd> end,
                              RunningRequest* running, HttpReply* reply) {
  const std::string segment = AppLogicSegment(request.path);
  GUID classId = IID_INULL;
  if (!FindAppLogic(segment, &classId)) {
    *reply = ErrorReply(404, segment.empty() ? std::string("The path names no AppLogic.")
                                             : "No AppLogic is named \"" + segment + "\".");
    return false;
  }
  // A cache hit needs no request made: the steps ahead of the request say
  // whether they would leave it alone, and the cache answers from its fields.
  if (!m_sticky) {
    std::vector<FormField> fields;
    if (AheadFields(request, &fields) && AnswerAhead(m_context.get(), kHttpStepList, classId, fields, reply)) {
      m_failures.Clear();
      return false;
    }
  }
  RequestText text;
  std::string problem;
  if (!WriteRequestText(request, classId, ends, &text, &problem, m_maxFormFields)) {
    *reply = ErrorReply(400, problem);
    return false;
  }
  const char* failed = "";
  StartedRequest started;
  started.headOnly = request.IsHead();
  bool ended = false;
  HRESULT hr = Create(classId, std::move(text), request, ends, connection, ticket, end, &started, &failed, &ended);
  if (hr == GX_OK) {
    running->ticket = ticket;
    running->end = std::move(end);
    running->ended = ended;
    m_failures.Clear();
    return true;
  }
  // A missing step list fails every request alike: logged once, not per request.
  const std::string failure = std::string(failed) + " " + CodeText(hr);
  if (m_failures.IsNew(failure))
    EngineLog(MSG_HTTP_REQUEST_FAILED, GX_SEV_ERROR, ClassIdText(classId), failed, hr);
  *reply = ErrorReply(503, "The request could not be started (" + CodeText(hr) + ").");
  return false;
}

HRESULT HttpRequestRunner::Create(const GUID& classId, RequestText text,
                                  const HttpRequest& request, const HttpEndpoints& ends,
                                  uint64_t connection, uint64_t ticket,
                                  const std::shared_ptr<RequestEnd>& end, StartedRequest* running,
                                  const char** failed, bool* ended) {
  GXPtr<IGXRequestMgr> manager;
  *failed = "finding IID_IGXRequestMgr";
  HRESULT hr = GXContextGetObject(m_context.get(), GX_REQUESTMGR_NAME, IID_IGXRequestMgr,
                                  manager.put_void());
  if (hr != GX_OK) return hr;
  GXPtr<IGXRequestStep> steps;
  *failed = "finding GXRequest_StepList_HTTP";
  hr = GXContextGetObject(m_context.get(), kHttpStepList, IID_IGXRequestStep, steps.put_void());
  if (hr != GX_OK) return hr;

  *failed = "allocating";
  GXPtr<IGXValList> input = InputList();
  GXPtr<IGXValList> output = NewList();
  running->output = GXPtr<IGXStreamBuffer>::Adopt(GXCreateStreamBuffer(nullptr));
  running->connection = GXPtr<GXHttpConn>::Adopt(new (std::nothrow) GXHttpConn(ends));
  // The text goes with its tokens: the reader takes them instead of walking it.
  const size_t textSize = text.text.size();
  auto buffer = GXPtr<IGXBuffer>::Adopt(GXCreateRequestTextBuffer(std::move(text.text), text.tokens));
  if (!input || !output || !running->output || !running->connection || !buffer)
    return GXE_OUTOFMEMORY;
  if (m_sticky) AddStickyValues(request, input.get());
  if (auto hops = HopsOfQuery(request.path, request.query, HopKey()))
    GXSetValListInt(input.get(), kHopsField, *hops);
  running->input = input;
  running->values = output;
  running->classId = classId;
  running->secureCookies = m_secureCookies;
  running->redirectable.path = request.path;
  running->redirectable.query = request.query;

  *failed = "NewRequest";
  hr = manager->NewRequest(classId, 0, 0, steps.get(), input.get(), output.get(), nullptr, 0, 0,
                           running->request.put());
  if (hr == GX_OK && !running->request) hr = GXE_NOTAVAILABLE;
  if (hr != GX_OK) return hr;

  *failed = "PrepRequest";
  hr = running->request->PrepRequest(0, 0, running->connection.get(), running->output.get(),
                                     buffer.get());
  if (hr == GX_OK) {
    *failed = "AddNotify";
    auto source = running->request.as<IGXNotifySource>(IID_IGXNotifySource);
    auto notify = GXPtr<GXHttpRequestNotify>::Adopt(
        new (std::nothrow) GXHttpRequestNotify(m_queue, connection, ticket, end));
    unsigned long cookie = 0;
    hr = !source || !notify ? GXE_NOTAVAILABLE : source->AddNotify(notify.get(), 0, 0, 0, &cookie);
  }
  if (hr != GX_OK) {
    running->request->Kill(0);
    return hr;
  }
  // From here the request may end on a handler thread at any moment: its
  // end holds what the reply is made from.
  GXPtr<IGXRequestAdmin> admin = running->request;
  end->Hold(std::move(*running));
  // The steps that do not wait run here; a handler thread takes the request
  // at the first that may. A manager that cannot run it here, or a long text,
  // gets it queued.
  GXPtr<IGXRequestRunHere> here;
  if (textSize <= kLoopTextMax && manager->QueryInterface(IID_IGXRequestRunHere, here.put_void()) == GX_OK &&
      here) {
    EndHereScope scope(end.get());
    if (here->RunUntilWait(admin.get()) == GX_OK) {
      *ended = scope.Ended();
      return GX_OK;
    }
  }
  *failed = "SetState";
  hr = admin->SetState(GXREQ_STATE_QUEUED);
  if (hr != GX_OK) end->Abandon();
  return hr;
}

// 307 to the front door of the engine the load balancer chose; 502, logged,
// when its text does not parse or no engine of the instance is that one.
HttpReply RedirectReply(const StartedRequest& running) {
  const std::string text = running.connection ? running.connection->Redirect() : std::string();
  std::optional<RedirectTarget> target = ParseRedirect(text);
  std::optional<std::string> location;
  if (target) location = RedirectLocation(*target, running.redirectable, HopKey());
  if (!location) {
    EngineLog(MSG_HTTP_REDIRECT_FAILED, GX_SEV_WARNING, text.empty() ? std::string("(none)") : text.c_str());
    return ErrorReply(502, "The request was handed on to an engine this engine cannot find.");
  }
  HttpReply reply = ErrorReply(307, "The request runs on another engine.");
  reply.headers.push_back("Location: " + *location);
  return reply;
}

HttpReply HttpRequestRunner::Finish(StartedRequest running, unsigned long end) {
  running.request->Kill(0);
  HttpReply reply;
  switch (end) {
    case GXREQ_END_DONE:
      reply.body = StreamBytes(running.output.get());
      // The type the page's output gives: on a result cache hit the stored
      // output, not the request's own (empty) list.
      reply.contentType = PageContentType(EndedOutput(running).get());
      if (std::string cookie = StickyCookieHeader(running.input.get(), running.classId, running.secureCookies);
          !cookie.empty())
        reply.headers.push_back(std::move(cookie));
      for (std::string& cookie : SessionCookieHeaders(running.values.get(), running.secureCookies))
        reply.headers.push_back(std::move(cookie));
      break;
    case GXREQ_END_STEP5: reply = RedirectReply(running); break;
    default: reply = FailureReply(running.request.get()); break;
  }
  reply.headOnly = running.headOnly;
  reply.close = running.connection && running.connection->CloseRequested();
  return reply;
}

void HttpRequestRunner::Abandon(StartedRequest running) {
  if (running.request) running.request->Kill(0);
}

}  // namespace gx::engine

/*
 * Starts an AppLogic as a new request and, depending on the call, waits for its end, hands back an
 * order or returns at once. Both module entry points take the same path: find the class id and the
 * steps, make and initialise a client, create the request, register the client for its
 * notifications, and only then let it run. Control comes back through the client's OnNotify, which
 * kills the request, settles the captured output and signals the event or order. Init has to
 * precede the request's creation, because it may swap the stream in the input list.
 */
#include "new_request.h"

#include <cstring>
#include <new>
#include <vector>

#include "gx/class_table.h"
#include "gx/object.h"
#include "gx/reqmgr.h"
#include "gx/reqremote.h"
#include "gx/request.h"
#include "reqp_module.h"

using gx::reqp::GXNewRequestCli;
using gx::reqp::GXNewRequestOrder;

namespace gx::reqp {

namespace {

constexpr unsigned long kMakeEvent = 1;
constexpr unsigned long kMakeOrder = 2;

// A missing or unreadable value counts as 0, so leaving an option out and setting it to 0 mean the
// same to StreamSetup.
int32_t NumberOf(IGXValList* list, const char* name) {
  int32_t value = 0;
  return GXGetValListInt(list, name, &value) == GX_OK ? value : 0;
}

void PutStream(IGXValList* list, IGXStream* stream) {
  GXVALUE v{};
  v.punkVal = stream;
  GXSetValList(list, "GX_stream", GXVT_UNKNOWN, v);
}

}  // namespace

GXNewRequestCli::GXNewRequestCli(IGXContext* context, const char* name, IGXObject* in, IGXObject* out,
                                 unsigned long, unsigned long, unsigned long flags)
    : m_context(GXPtr<IGXContext>::Share(context)), m_name(name ? name : ""), m_flags(flags) {
  // The query results are not checked: a list that is null or has no IGXValList face leaves its
  // member null, and StreamSetup and StreamCleanup test for that.
  if (in) in->QueryInterface(IID_IGXValList, m_in.put_void());
  if (out) out->QueryInterface(IID_IGXValList, m_out.put_void());
}

HRESULT GXNewRequestCli::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXNotify, this}});
}

HRESULT GXNewRequestCli::Init(unsigned long what) {
  // A second call is refused once an event or order exists, since a handler thread may already be
  // using them.
  if (m_event || m_order || !m_context) return GXE_NOTAVAILABLE;
  if (what & kMakeEvent) {
    if (HRESULT hr = GXContextCreateEvent(m_context.get(), m_event.put()); hr != GX_OK) return hr;
  }
  if (what & kMakeOrder) {
    m_order = GXPtr<GXNewRequestOrder>::Adopt(new (std::nothrow) GXNewRequestOrder(m_context.get()));
    if (!m_order) return GXE_OUTOFMEMORY;
  }
  return StreamSetup();
}

HRESULT GXNewRequestCli::Wait() {
  if (!m_event) return GXE_NOTAVAILABLE;
  // The event stays until the client goes: the handler thread that raised
  // it may still be inside its Set when Get returns here, and it reads
  // m_event without a lock, so the member never changes after Init.
  m_event->Get(1, nullptr);
  return GX_OK;
}

HRESULT GXNewRequestCli::GetOrder(IGXOrder** out) {
  // Detaching a copy gives the caller a reference of its own while the client keeps m_order, which
  // OnNotify still needs for Done.
  if (out) *out = m_order ? static_cast<IGXOrder*>(GXPtr<GXNewRequestOrder>(m_order).detach()) : nullptr;
  return GX_OK;
}

HRESULT GXNewRequestCli::OnNotify(IGXObject* source, unsigned long kind, unsigned long, unsigned long,
                                  unsigned long) {
  if (!source || (kind & GXREQ_NOTIFY_MASK) != GXREQ_NOTIFY) return GX_OK;
  // The high bits say that this is a request notification, the low 16 bits how the request ended.
  // Other kinds, and states that are not an end, are answered with GX_OK and change nothing.
  unsigned long how = kind & 0xFFFF;
  if (how != GXREQ_END_FAILED && how != GXREQ_END_DONE) return GX_OK;
  GXPtr<IGXRequestAdmin> admin;
  if (source->QueryInterface(IID_IGXRequestAdmin, admin.put_void()) == GX_OK && admin) admin->Kill(0);
  // The order matters from here on: the ending is stored and the output list filled before the
  // event is set, because the woken thread reads Ending() and returns to its caller at once. The
  // order's Done comes after the cleanup for the same reason.
  m_ending = how;
  StreamCleanup();
  if (m_event) m_event->Set();
  if (m_order) m_order->Done(how == GXREQ_END_DONE ? GX_OK : GXE_NOTAVAILABLE);
  return GX_OK;
}

// Decides whether the output is captured and, if so, puts a buffer in place of the input's
// "GX_stream". "gx_stream_ignore" wins over every reason to capture. m_capture is set only after
// the swap, so StreamCleanup never undoes a swap that did not happen.
HRESULT GXNewRequestCli::StreamSetup() {
  m_capture = false;
  if (!m_in) return GX_OK;
  if (NumberOf(m_in.get(), "gx_stream_ignore") != 0) return GX_OK;
  const char* client = nullptr;
  bool ocl = GXGetValListString(m_in.get(), "gx_client_type", &client) == GX_OK && client &&
             std::strncmp(client, "ocl", 256) == 0;
  if (NumberOf(m_in.get(), "gx_stream_catch") == 0 && !(m_flags & GXNEWREQ_NOWAIT) && !ocl) return GX_OK;
  uint16_t type = 0;
  GXVALUE value{};
  // The caller's stream is remembered even without pass-through, so that StreamCleanup can put it
  // back. The type is checked first, as punkVal means something only for an object value.
  if (GXGetValList(m_in.get(), "GX_stream", &type, &value) == GX_OK && (type & GXVT_TYPEMASK) == GXVT_UNKNOWN &&
      value.punkVal)
    value.punkVal->QueryInterface(IID_IGXStream, m_replaced.put_void());
  if (NumberOf(m_in.get(), "gx_stream_catch_passthru") != 0) {
    if (!m_replaced) return GX_OK;  // nothing to pass on to: no capture
    m_buffer = GXPtr<IGXStreamBuffer>::Adopt(GXCreateStreamBuffer(m_replaced.get()));
  } else {
    // With no stream behind it the buffer just collects the output; the caller's stream, if there
    // is one, sees none of it.
    m_buffer = GXPtr<IGXStreamBuffer>::Adopt(GXCreateStreamBuffer(nullptr));
  }
  if (!m_buffer) return GXE_OUTOFMEMORY;
  PutStream(m_in.get(), m_buffer.get());
  m_capture = true;
  return GX_OK;
}

HRESULT GXNewRequestCli::StreamCleanup() {
  // Nobody waits for the output here, so it is neither copied nor is the old stream put back: the
  // buffer stays reachable through the input list.
  if (m_flags & GXNEWREQ_NOWAIT) return GX_OK;
  HRESULT result = GX_OK;
  if (m_out && m_buffer && m_capture) {
    unsigned long size = 0;
    m_buffer->GetSize(&size);
    // A request that wrote nothing leaves no "gx_stream_data" at all in the output list, rather
    // than an empty one.
    if (size != 0) {
      std::vector<uint8_t> bytes(size);
      unsigned long read = 0;
      if (HRESULT hr = m_buffer->Read(0, bytes.data(), size, &read); hr != GX_OK)
        result = hr;
      else
        result = GXSetValListBLOB(m_out.get(), "gx_stream_data", bytes.data(), read);
    }
  }
  // Runs even when the copy above failed, so the input list gets its own stream back in either
  // case. If it had none, the value is removed, and the list looks as it did before Init.
  if (m_in && m_capture) {
    if (m_replaced)
      PutStream(m_in.get(), m_replaced.get());
    else
      m_in->RemoveVal("GX_stream");
  }
  return result;
}

}  // namespace gx::reqp

// Only the presence of "EnterpriseBeanMsg" as a blob counts, its bytes are not looked at. *isBean
// is 0 on every failure once the pointer itself is valid.
extern "C" HRESULT GXReqPIsBean(IGXObject* list, char* isBean) {
  if (!isBean) return GXE_POINTER;
  *isBean = 0;
  if (!list) return GXE_POINTER;
  GXPtr<IGXValList> values;
  if (HRESULT hr = list->QueryInterface(IID_IGXValList, values.put_void()); hr != GX_OK) return hr;
  const uint8_t* bytes = nullptr;
  unsigned long length = 0;
  *isBean = GXGetValListBLOB(values.get(), "EnterpriseBeanMsg", &bytes, &length) == GX_OK ? 1 : 0;
  return GX_OK;
}

namespace {

// The step list a new request runs on; null when the context has none.
GXPtr<IGXObject> StepListOf(IGXContext* context, bool bean) {
  GXPtr<IGXObject> steps;
  // The result is not checked: on failure the pointer stays null, and that is what the callers
  // test.
  GXContextGetObject(context, bean ? "GXRequest_Step_Bean" : "GXRequest_StepList_Basic", IID_IGXObject,
                     steps.put_void());
  return steps;
}

// The class id of the AppLogic name and the input list's bean mark.
HRESULT Prepare(IGXContext* context, char* name, IGXObject* in, GUID* classId, bool* bean) {
  *classId = IID_INULL;
  if (HRESULT hr = GXGetAppLogicGUID(context, name, classId); hr != GX_OK) return hr;
  char isBean = 0;
  // A null input list fails here with GXE_POINTER, so neither entry point goes on to make a client
  // without one.
  if (HRESULT hr = GXReqPIsBean(in, &isBean); hr != GX_OK) return hr;
  *bean = isBean != 0;
  return GX_OK;
}

// Asks the request's IGXRequest face first and the admin object only when there is no such face.
// Null when the one asked has no notify source; the callers then give up with GXE_NOTAVAILABLE.
GXPtr<IGXNotifySource> SourceOf(IGXRequestAdmin* request) {
  GXPtr<IGXNotifySource> source;
  GXPtr<IGXRequest> face;
  if (request->QueryInterface(IID_IGXRequest, face.put_void()) == GX_OK && face)
    face->QueryInterface(IID_IGXNotifySource, source.put_void());
  else
    request->QueryInterface(IID_IGXNotifySource, source.put_void());
  return source;
}

// A waited-for request run on the calling thread, which would otherwise
// only wait while a handler thread runs it (two thread switches saved). Only
// where the engine's request manager lets this thread run it (a place under
// ThreadMax, no request of its own running on it); otherwise it is queued.
bool RunHere(IGXContext* context, IGXRequestAdmin* request) {
  GXPtr<IGXRequestMgr> manager;
  GXPtr<IGXRequestRunHere> here;
  if (GXContextGetObject(context, GX_REQUESTMGR_NAME, IID_IGXRequestMgr, manager.put_void()) != GX_OK || !manager ||
      manager->QueryInterface(IID_IGXRequestRunHere, here.put_void()) != GX_OK || !here)
    return false;
  // Run follows only a successful Take. False from either step makes NewRequest queue the request
  // instead.
  if (here->Take(request) != GX_OK) return false;
  return here->Run(request) == GX_OK;
}

}  // namespace

HRESULT GXReqPModule::NewRequest(char* name, IGXObject* in, IGXObject* out, unsigned long a, unsigned long b,
                                 unsigned long flags) {
  GXPtr<IGXContext> context = Context();
  if (!context) return GXE_NOTAVAILABLE;
  GUID classId;
  bool bean = false;
  if (HRESULT hr = Prepare(context.get(), name, in, &classId, &bean); hr != GX_OK) return hr;
  GXPtr<IGXObject> steps = StepListOf(context.get(), bean);
  if (!steps) return GXE_NOTAVAILABLE;
  auto client = GXPtr<GXNewRequestCli>::Adopt(new (std::nothrow) GXNewRequestCli(context.get(), name, in, out, a, b, flags));
  if (!client) return GXE_OUTOFMEMORY;
  const bool wait = !(flags & GXNEWREQ_NOWAIT);
  // Without waiting, Init makes neither event nor order, but still sets up the capture.
  if (HRESULT hr = client->Init(wait ? 1 : 0); hr != GX_OK) return hr;
  GXPtr<IGXRequestAdmin> request;
  if (HRESULT hr = GXContextCreateRequestAdmin(context.get(), &classId, flags, 0, steps.get(), in, out, nullptr, 0,
                                               0, a, b, request.put());
      hr != GX_OK)
    return hr;
  // The client kills the request once it ended, waited for or not: else the
  // manager's table would keep a request made without waiting (its lists and
  // capture buffer too) for the manager's life. Without waiting it has no
  // event and leaves the capture in the input's "GX_stream".
  GXPtr<IGXNotifySource> source = SourceOf(request.get());
  unsigned long cookie = 0;
  // Registered before the request can run: an end that came earlier would not reach OnNotify, and
  // Wait would have nothing to wake it.
  HRESULT result = source ? source->AddNotify(client.get(), 0, 0, 0, &cookie) : GXE_NOTAVAILABLE;
  if (result == GX_OK && !(wait && RunHere(context.get(), request.get())))
    result = request->SetState(GXREQ_STATE_QUEUED);
  if (result == GX_OK && wait) {
    // Also passed after RunHere, since the outcome is known only through OnNotify: it sets the
    // event, and Ending() then tells done from failed.
    client->Wait();
    result = client->Ending() == GXREQ_END_DONE ? GX_OK : GXE_NOTAVAILABLE;
  }
  // Covers the paths on which OnNotify never ran, such as a failed AddNotify or SetState, where
  // nothing else would kill the request.
  if (result != GX_OK) request->Kill(0);
  return result;
}

HRESULT GXReqPModule::NewRequestAsync(char* name, IGXObject* in, IGXObject* out, unsigned long a,
                                      unsigned long b, unsigned long flags, IGXOrder** order) {
  if (!order) return GXE_POINTER;
  *order = nullptr;
  GXPtr<IGXContext> context = Context();
  if (!context) return GXE_NOTAVAILABLE;
  GUID classId;
  bool bean = false;
  if (HRESULT hr = Prepare(context.get(), name, in, &classId, &bean); hr != GX_OK) return hr;
  // Beans are not offered with an order, so the step list below is the basic one in every case.
  if (bean) return GXE_NOTAVAILABLE;
  GXPtr<IGXObject> steps = StepListOf(context.get(), false);
  if (!steps) return GXE_NOTAVAILABLE;
  auto client = GXPtr<GXNewRequestCli>::Adopt(new (std::nothrow) GXNewRequestCli(context.get(), name, in, out, a, b, flags));
  if (!client) return GXE_OUTOFMEMORY;
  if (HRESULT hr = client->Init(2); hr != GX_OK) return hr;
  GXPtr<IGXRequestAdmin> request;
  // The caller's flags go to the client only, where they steer the capture; the request itself is
  // created with 0.
  if (HRESULT hr = GXContextCreateRequestAdmin(context.get(), &classId, 0, 0, steps.get(), in, out, nullptr, 0, 0,
                                               a, b, request.put());
      hr != GX_OK)
    return hr;
  GXPtr<IGXNotifySource> source = SourceOf(request.get());
  unsigned long cookie = 0;
  HRESULT result = source ? source->AddNotify(client.get(), 0, 0, 0, &cookie) : GXE_NOTAVAILABLE;
  if (result == GX_OK) result = request->SetState(GXREQ_STATE_QUEUED);
  if (result != GX_OK) {
    request->Kill(0);
    return result;
  }
  // The request may have ended by now. That does no harm, as the client still holds the order and
  // the caller gets it already done.
  return client->GetOrder(order);
}

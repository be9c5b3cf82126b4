// The AppLogic of the session engine test, SessionVisit: it counts a
// caller's visits in a session of the application "shop". With the cookie
// gx_session_id_shop of a session it finds, it adds one to the session's
// "visits"; otherwise it makes a new session and hands its id back in the
// output value gx_session_id_shop (the front door sets it as a cookie); the
// query value timeout (seconds, 1 to a day) sets a new session's time-out,
// 600 without it. It writes "<new|found> <id> <visits>\n".
#include <algorithm>
#include <cstdlib>
#include <string>

#include "gx/exec.h"
#include "gx/iids.h"
#include "gx/module_base.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "gx/security.h"
#include "gx/stream.h"
#include "gx/value.h"

namespace {

// {5A3E0060-1111-2222-3344-556677889964}
constexpr GUID CLSID_SessionVisitAppLogic =
    GX_GUID(0x5A3E0060, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x64);
constexpr char kApplication[] = "shop";
constexpr char kCookie[] = "gx_session_id_shop";

template <class T>
GXPtr<T> Query(IGXObject* object, const GUID& iid) {
  GXPtr<T> out;
  if (object) object->QueryInterface(iid, out.put_void());
  return out;
}

class SessionVisit final : public GXObjectBase<IGXExec, IID_IGXExec> {
 public:
  HRESULT Execute(unsigned long, IGXObject* input, IGXObject* output, IGXObject*, unsigned long, unsigned long,
                  unsigned long, IGXObject* contextObject, IGXObject*) override {
    GXPtr<IGXValList> in = Query<IGXValList>(input, IID_IGXValList);
    GXPtr<IGXValList> out = Query<IGXValList>(output, IID_IGXValList);
    GXPtr<IGXContext> context = Query<IGXContext>(contextObject, IID_IGXContext);
    if (!in || !out || !context) return GXE_POINTER;
    GXPtr<IGXStream> stream;
    uint16_t type = 0;
    GXVALUE value{};
    if (GXGetValList(in.get(), "GX_stream", &type, &value) == GX_OK && value.punkVal)
      value.punkVal->QueryInterface(IID_IGXStream, stream.put_void());
    if (!stream) return GXE_POINTER;

    const char* cookie = nullptr;
    GXPtr<IGXObject> found;
    if (GXGetValListString(in.get(), kCookie, &cookie) == GX_OK && cookie)
      GXContextGetSession(context.get(), 0, kApplication, cookie, 0ul, found.put());
    const bool fresh = !found;
    if (fresh) {
      const char* asked = nullptr;
      long timeout = 600;
      if (GXGetValListString(in.get(), "timeout", &asked) == GX_OK && asked)
        timeout = std::clamp(std::atol(asked), 1L, 86400L);
      HRESULT hr = GXContextCreateSession(context.get(), 0, static_cast<unsigned long>(timeout), kApplication, nullptr,
                                          nullptr, found.put());
      if (hr != GX_OK) return hr;
    }
    GXPtr<IGXSession> session = Query<IGXSession>(found.get(), IID_IGXSession);
    if (!session) return GXE_NOTAVAILABLE;
    char id[128] = {};
    session->GetSessionID(id, sizeof id);
    IGXValList* read = nullptr;
    if (HRESULT hr = session->GetSessionData(&read); hr != GX_OK) return hr;
    GXPtr<IGXValList> data = GXPtr<IGXValList>::Adopt(read);
    const int32_t visits = GXGetValListInt(data.get(), "visits") + 1;
    GXSetValListInt(data.get(), "visits", visits);
    if (HRESULT hr = session->SaveSession(0); hr != GX_OK) return hr;
    if (fresh) GXSetValListString(out.get(), kCookie, id);
    const std::string text = std::string(fresh ? "new " : "found ") + id + " " + std::to_string(visits) + "\n";
    return stream->Send(0, text.data(), text.size());
  }
};

}  // namespace

GX_MODULE_ENTRY_INLINE(CLSID_SessionVisitAppLogic, GXInlineFactory<SessionVisit>)

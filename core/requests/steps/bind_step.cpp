#include "bind_step.h"

#include <string>

#include "gx/binder.h"
#include "gx/iids.h"
#include "gx/log_args.h"
#include "gx/msgdb.h"
#include "gx/request.h"

namespace {

std::string MessageText(IGXMsgDB* database, unsigned long id, const char* argument) {
  return argument ? GXMsgText(database, id, argument) : GXMsgText(database, id);
}

// Records on the request that its class could not be bound.
void RecordBindFailure(IGXRequest* request, IGXMsgDB* database, const GUID& classId, HRESULT code) {
  char guid[GX_GUID_STRING_SIZE];
  const std::string classText = GXGUIDToString(&classId, guid, sizeof guid) == GX_OK
                                    ? std::string(guid)
                                    : MessageText(database, GXMSG_REQSTEP_NOCLASSTEXT, nullptr);
  GXReqError(request, code, MessageText(database, GXMSG_REQSTEP_BINDFAILED, classText.c_str()).c_str());
}

}  // namespace

int GXIsServletReq(IGXValList* list) {
  tagGXVAL value{};
  return list && list->GetValByRef(GXREQ_VALUE_SERVLET, &value) == GX_OK ? 1 : 0;
}

HRESULT GXReqStep_Bind::ExecStep(IGXRequest* request) {
  GXPtr<IGXContext> context = Context();
  if (!context || !request) return GX_OK;
  GUID classId = IID_INULL;
  if (request->GetCLSID(&classId) != GX_OK || classId == IID_INULL) return GX_OK;
  GXPtr<IGXObject> dataIn;
  request->GetDataIn(dataIn.put());
  GXPtr<IGXValList> input = dataIn.as<IGXValList>(IID_IGXValList);
  if (!input) return GX_OK;
  // Requests of servlets are bound by the servlet engine's binder when it is there.
  GXPtr<IGXObject> entry;
  if (GXIsServletReq(input.get())) entry = m_servletBinder.Get(context.get());
  if (!entry) entry = m_binder.Get(context.get());
  GXPtr<IGXBinder> binder = entry.as<IGXBinder>(IID_IGXBinder);
  if (!binder) return GX_OK;  // the request goes on without an executor

  GXPtr<IGXObject> executor;
  HRESULT hr = binder->Bind(classId, GX_BIND_VERSION_1_0, 0, input.get(), executor.put());
  if (hr == GX_OK && executor) {
    GXVALUE value{};
    value.punkVal = executor.get();
    GXSetValList(input.get(), GXREQ_VALUE_EXEC, GXVT_UNKNOWN, value);
    return GX_OK;
  }
  // Success without an executor would leave the request to run nothing and
  // report success: it fails like any binder that cannot bind.
  if (hr == GX_OK) hr = GXE_NOTAVAILABLE;
  RecordBindFailure(request, Module()->MsgDB(), classId, hr);
  return hr;
}

/*
 * Runs the object that the input list holds under "GX_exec" on the request's input and output. The
 * checks before the call return GX_OK when something needed is absent, so having nothing to run is
 * no error. A nonzero result is returned and also noted in the output list.
 */
#include "exec_step.h"

#include "gx/exec.h"
#include "gx/iids.h"
#include "gx/value.h"

namespace {

// The executor stored under "GX_exec", counted; empty when there is none of type 13.
GXPtr<IGXExec> ExecutorOf(IGXValList* input) {
  tagGXVAL value{};
  if (input->GetVal(GXREQ_VALUE_EXEC, &value) != GX_OK) return {};
  GXPtr<IGXExec> executor;
  if ((value.vt & GXVT_TYPEMASK) == GXVT_UNKNOWN && value.punkVal)
    value.punkVal->QueryInterface(IID_IGXExec, executor.put_void());
  // The query above has taken its own reference, so the executor stays valid after the value is
  // cleared.
  GXVALClear(&value);
  return executor;
}

void KeepResult(IGXObject* output, HRESULT result) {
  GXPtr<IGXValList> list = GXPtr<IGXObject>::Share(output).as<IGXValList>(IID_IGXValList);
  // An output that is no list goes without the note; ExecStep still returns the result.
  if (!list) return;
  GXVALUE value{};
  value.codeVal = result;
  GXSetValList(list.get(), GXREQ_VALUE_EXECRES, GXVT_ERROR, value);
}

}  // namespace

HRESULT GXReqStep_Exec::ExecStep(IGXRequest* request) {
  if (!Module() || !request) return GX_OK;
  // A request answered from the result cache has no class left to run.
  GUID classId = IID_INULL;
  if (request->GetCLSID(&classId) != GX_OK || classId == IID_INULL) return GX_OK;
  GXPtr<IGXObject> output;
  if (request->GetDataOut(output.put()) != GX_OK || !output) return GX_OK;
  GXPtr<IGXObject> input;
  request->GetDataIn(input.put());
  GXPtr<IGXValList> inputList = input.as<IGXValList>(IID_IGXValList);
  if (!inputList) return GX_OK;
  GXPtr<IGXExec> executor = ExecutorOf(inputList.get());
  if (!executor) return GX_OK;

  GXPtr<IGXContext> context = Context();
  HRESULT hr = executor->Execute(0, input.get(), output.get(), nullptr, 0, 0, 0, context.get(), request);
  if (hr != GX_OK) KeepResult(output.get(), hr);
  return hr;
}

// HelloRuns: writes "runs=<n>", the number of times Hello has run in this
// engine. It leaves no "GX_res", so its own answer is never cached.
#include <string>

#include "gx/applogic_support.h"
#include "gx/iids.h"
#include "gx/ptr.h"
#include "hello_applogics.h"
#include "hello_page.h"

HRESULT HelloRunsAppLogic::Execute(unsigned long, IGXObject* input, IGXObject*, IGXObject*,
                                   unsigned long, unsigned long, unsigned long, IGXObject*,
                                   IGXObject*) {
  GXPtr<IGXValList> in;
  if (!input || input->QueryInterface(IID_IGXValList, in.put_void()) != GX_OK) return GXE_POINTER;
  GXPtr<IGXStream> stream = GXPtr<IGXStream>::Adopt(gx::applogic::OutputStream(in.get()));
  if (!stream) return GXE_POINTER;
  const std::string text = "runs=" + std::to_string(HelloRunCount()) + "\n";
  return stream->Send(0, text.data(), text.size());
}

// The AppLogics of the engine tests, in a library of their own that the
// engines load through their class tables. Each tells which engine ran it:
//   EngineNumber writes "engine=<n>\n" and then three pieces of kPieceBytes
//     ('a', 'b', 'c') to "GX_stream"; its output list gets "engine" = n and
//     "peer" = the input's "GX_frompeer".
//   EngineFails records 0x80161234 on the request and fails.
//   EngineHolds adds a byte to "held" in the engine's working directory (so
//     its size counts the requests held) and waits (at most 30 s) until
//     "release" exists there, then does what EngineNumber does.
//   EngineKillsItself adds a byte to "ran-kills" there and kills its engine
//     (SIGKILL), as a crash would end it.
//   EngineSleeps adds a byte to "ran-sleeps" there, sleeps the input's
//     "seconds" (0-60, default 10), then does what EngineNumber does.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine_number_applogic.h"
#include "gx/engine_identity.h"
#include "gx/exec.h"
#include "gx/iids.h"
#include "gx/module_base.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "gx/request.h"
#include "gx/stream.h"
#include "gx/reqremote.h"
#include "gx/value.h"

namespace {

template <class T>
GXPtr<T> Query(IGXObject* object, const GUID& iid) {
  GXPtr<T> out;
  if (object) object->QueryInterface(iid, out.put_void());
  return out;
}

// One more byte in the file `name` of the engine's working directory: the
// runs of an AppLogic counted where a crash of the engine does not lose them.
void CountRun(const char* name, char mark) {
  if (FILE* file = fopen(name, "a")) {
    std::fputc(mark, file);
    std::fclose(file);
  }
}

HRESULT WriteEngineNumber(IGXObject* input, IGXObject* output) {
  GXPtr<IGXValList> in = Query<IGXValList>(input, IID_IGXValList);
  GXPtr<IGXValList> out = Query<IGXValList>(output, IID_IGXValList);
  if (!in || !out) return GXE_POINTER;
  const uint32_t engine = GXGetThisEngineNumber() & 0xFFFF;
  uint16_t type = 0;
  GXVALUE value{};
  GXPtr<IGXStream> stream;
  if (GXGetValList(in.get(), "GX_stream", &type, &value) == GX_OK && value.punkVal)
    value.punkVal->QueryInterface(IID_IGXStream, stream.put_void());
  if (!stream) return GXE_POINTER;
  const std::string head = "engine=" + std::to_string(engine) + "\n";
  HRESULT hr = stream->Send(0, head.data(), head.size());
  for (char c : {'a', 'b', 'c'}) {
    if (hr != GX_OK) break;
    const std::string piece(kEngineTestPieceBytes, c);
    hr = stream->Send(0, piece.data(), piece.size());
  }
  if (hr != GX_OK) return hr;
  GXSetValListInt(out.get(), "engine", static_cast<int32_t>(engine));
  GXSetValListInt(out.get(), "peer", GXGetValListInt(in.get(), GX_FROMPEER));
  return GX_OK;
}

class EngineNumber final : public GXObjectBase<IGXExec, IID_IGXExec> {
 public:
  HRESULT Execute(unsigned long, IGXObject* input, IGXObject* output, IGXObject*, unsigned long, unsigned long,
                  unsigned long, IGXObject*, IGXObject*) override {
    return WriteEngineNumber(input, output);
  }
};

class EngineFails final : public GXObjectBase<IGXExec, IID_IGXExec> {
 public:
  HRESULT Execute(unsigned long, IGXObject*, IGXObject*, IGXObject*, unsigned long, unsigned long, unsigned long,
                  IGXObject*, IGXObject* request) override {
    if (GXPtr<IGXRequest> r = Query<IGXRequest>(request, IID_IGXRequest))
      GXReqError(r.get(), kEngineTestFailure, "the engine test AppLogic failed");
    return kEngineTestFailure;
  }
};

class EngineHolds final : public GXObjectBase<IGXExec, IID_IGXExec> {
 public:
  HRESULT Execute(unsigned long, IGXObject* input, IGXObject* output, IGXObject*, unsigned long, unsigned long,
                  unsigned long, IGXObject*, IGXObject*) override {
    CountRun("held", 'h');
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (access("release", F_OK) != 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return WriteEngineNumber(input, output);
  }
};

class EngineKillsItself final : public GXObjectBase<IGXExec, IID_IGXExec> {
 public:
  HRESULT Execute(unsigned long, IGXObject*, IGXObject*, IGXObject*, unsigned long, unsigned long, unsigned long,
                  IGXObject*, IGXObject*) override {
    CountRun("ran-kills", 'k');
    kill(getpid(), SIGKILL);
    return GXE_NOTAVAILABLE;
  }
};

class EngineSleeps final : public GXObjectBase<IGXExec, IID_IGXExec> {
 public:
  HRESULT Execute(unsigned long, IGXObject* input, IGXObject* output, IGXObject*, unsigned long, unsigned long,
                  unsigned long, IGXObject*, IGXObject*) override {
    CountRun("ran-sleeps", 's');
    GXPtr<IGXValList> in = Query<IGXValList>(input, IID_IGXValList);
    const char* text = nullptr;
    long seconds = 10;
    if (in && GXGetValListString(in.get(), "seconds", &text) == GX_OK && text) seconds = std::strtol(text, nullptr, 10);
    std::this_thread::sleep_for(std::chrono::seconds(std::clamp(seconds, 0L, 60L)));
    return WriteEngineNumber(input, output);
  }
};

}  // namespace

GX_MODULE_ENTRY_INLINE_MULTI(gx::glue::Entry<GXInlineFactory<EngineNumber>>(CLSID_EngineNumberAppLogic),
                             gx::glue::Entry<GXInlineFactory<EngineFails>>(CLSID_EngineFailsAppLogic),
                             gx::glue::Entry<GXInlineFactory<EngineHolds>>(CLSID_EngineHoldsAppLogic),
                             gx::glue::Entry<GXInlineFactory<EngineKillsItself>>(CLSID_EngineKillsItselfAppLogic),
                             gx::glue::Entry<GXInlineFactory<EngineSleeps>>(CLSID_EngineSleepsAppLogic))

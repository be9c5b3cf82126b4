// What the AppLogic tests run over: a request's input and output lists, the
// input holding a buffering output stream as "GX_stream", and a context.
#pragma once

#include "gx/context_functions.h"
#include "gx/ptr.h"
#include "gx/stream.h"
#include "gx/value.h"

struct RunLists {
  RunLists() {
    tagGXVAL v{};
    v.vt = GXVT_UNKNOWN;
    v.punkVal = stream.get();
    in->SetVal("GX_stream", &v);
  }
  std::string Written() { return GXStreamBufferText(stream.get()); }

  GXPtr<IGXValList> in = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXPtr<IGXValList> out = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXPtr<IGXStreamBuffer> stream = GXPtr<IGXStreamBuffer>::Adopt(GXCreateStreamBuffer(nullptr));
  GXPtr<IGXContext> context = GXPtr<IGXContext>::Adopt(GXCreateContext());
};

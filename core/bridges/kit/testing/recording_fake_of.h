// A recording fake of one interface for the bridge tests: RecordingFake's
// record of calls and scripted codes on an object of `Main` that answers
// IUnknown, IGXObject and the ids given, and counts its references (the
// test owns it and checks the count is back to 1).
#pragma once

#include <atomic>

#include "gx/iids.h"
#include "gx/results.h"
#include "recording_fake.h"

template <class Main, const GUID*... ids>
class RecordingFakeOf : public Main, public RecordingFake {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IGXObject && ((iid != *ids) && ...)) return GXE_CF_NOINTERFACE;
    AddRef();
    *out = static_cast<Main*>(this);
    return GX_OK;
  }
  unsigned long AddRef() override { return ++refs; }
  unsigned long Release() override { return --refs; }

  std::atomic<long> refs{1};
};

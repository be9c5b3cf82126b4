// A connection for administration requests handed to the request frame in
// the same process: it keeps the replies sent on it; nothing else works.
#pragma once

#include <cstdint>
#include <vector>

#include "gx/conn.h"

namespace gx::tas::test {

// Captures what a request handler answers: Send stores the bytes and the request key and counts
// the call, and a test reads the three fields afterwards. The other ways to send, receive or
// stream report failure, so a handler that uses one of them leaves no reply here.
struct ReplyConn final : IGXConn {
  HRESULT QueryInterface(const GUID&, void**) override { return GXE_NOINTERFACE; }
  // The counts are constants and nothing is deleted on Release, so the owner must keep the object
  // alive as long as a handler may use it.
  unsigned long AddRef() override { return 2; }
  unsigned long Release() override { return 1; }
  HRESULT Close() override { return GX_OK; }
  HRESULT Send(unsigned long, unsigned long, unsigned long requestKey, const uint8_t* data, unsigned long length,
               unsigned long) override {
    // Replaces the former reply; only the count tells that there was more than one.
    sent.assign(data, data + length);
    key = requestKey;
    ++replies;
    return GX_OK;
  }
  HRESULT SendBuffer(unsigned long, unsigned long, unsigned long, IGXBuffer*, unsigned long) override {
    return GXE_NOTAVAILABLE;
  }
  HRESULT SendBufferRequest(unsigned long, IGXBuffer*, IGXEvent**) override { return GXE_NOTAVAILABLE; }
  HRESULT SendBufferRequestCallback(unsigned long, IGXBuffer*, IGXConnCallback*, unsigned long) override {
    return GXE_NOTAVAILABLE;
  }
  HRESULT GetNextBuffer(IGXEvent*, unsigned long, IGXBuffer**, unsigned long*) override { return GXE_NOTAVAILABLE; }
  HRESULT RecvBuffer(unsigned long*, unsigned long*, unsigned long*, IGXBuffer**) override { return GXE_NOTAVAILABLE; }
  HRESULT CreateStream(unsigned long, unsigned long, IGXStream**) override { return GXE_NOTAVAILABLE; }
  HRESULT SendBufferWithEvent(unsigned long, unsigned long, unsigned long, unsigned long, IGXBuffer*,
                              IGXEvent**) override {
    return GXE_NOTAVAILABLE;
  }
  HRESULT ConnBreakDetection(unsigned long) override { return GX_OK; }
  std::vector<uint8_t> sent;
  unsigned long key = 0xFFFFFFFF;  // the request id of the last reply
  int replies = 0;
};

}  // namespace gx::tas::test

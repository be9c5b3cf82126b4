// The load balancer's inputs from outside: component and server reports (as
// other servers send them, marshalled value lists) and request input lists
// (hop counts, sticky cookies), applied in turn to one balancer. The input is
// a series of [op][u16 length][marshalled list]: op 0 a component report, 1 a
// server report, 2 a choice, 3 a queued report. Every choice must name this
// server or a server the table knows.
#include <cstdint>
#include <cstdlib>

#include "gx/context_functions.h"
#include "gx/ptr.h"
#include "gx/value.h"
#include "load_balancer.h"

namespace {

GUID ComponentOf(uint8_t n) {
  GUID id = GX_GUID(0x5A3E0060, 0x1111, 0x2222, 0x33, 0x44, 0, 0, 0, 0, 0, 0);
  id.Data4[7] = n & 3;  // a few components, so that reports meet
  return id;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static IGXContext* context = GXCreateContext();
  auto lb = GXPtr<GXLoadB>::Adopt(new GXLoadB());
  lb->SetContext(context);
  lb->ConstructorInit();
  lb->SetDaemonRegistered(true);
  size_t at = 0;
  while (at + 3 <= size) {
    const uint8_t op = data[at];
    const size_t length = std::min<size_t>(size - at - 3, static_cast<size_t>(data[at + 1]) << 8 | data[at + 2]);
    const uint8_t* bytes = data + at + 3;
    at += 3 + length;
    auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXPtr<IGXMarshal> marshal;
    if (list->QueryInterface(IID_IGXMarshal, marshal.put_void()) != GX_OK) std::abort();
    if (marshal->Unmarshal(bytes, static_cast<unsigned long>(length)) != GX_OK) continue;
    GUID id = ComponentOf(op >> 2);
    switch (op & 3) {
      case 0: lb->AddAgentInfo(&id, list.get()); break;
      case 1: lb->AddServerInfo(static_cast<uint32_t>(GXGetValListInt(list.get(), GX_LOADB_HOST)),
                                static_cast<uint16_t>(GXGetValListInt(list.get(), GX_LOADB_PORT)), list.get());
        break;
      case 2: {
        unsigned long host = static_cast<uint32_t>(GXGetValListInt(list.get(), GX_LOADB_HOST)), avg = 0, max = 0;
        unsigned short port = static_cast<unsigned short>(GXGetValListInt(list.get(), GX_LOADB_PORT));
        char remote = 0;
        if (lb->GetServerToExecOn(&id, list.get(), &host, &port, &remote, &avg, &max) == GX_OK && remote &&
            !lb->Servers().Find(static_cast<uint32_t>(host), port))
          std::abort();
        break;
      }
      default: lb->EnqueAgentInfo(&id, 1, length, 1, static_cast<unsigned short>(length)); break;
    }
  }
  lb->SetContext(nullptr);
  return 0;
}

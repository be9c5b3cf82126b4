// GXPlainEvent: an event that only its users signal.
#include "plain_event.h"

#include <new>

#include "event_face.h"
#include "gx/iids.h"
#include "gx/object.h"

namespace {

class GXPlainEvent final : public GXEventFace<IGXEvent> {
 public:
  explicit GXPlainEvent(std::shared_ptr<GXEventSignal> signal) : GXEventFace(std::move(signal)) {}

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out,
                        {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXEvent, this}});
  }

  unsigned long Release() override {
    const unsigned long n = m_ref.DecrRefCount();
    if (n == 0) delete this;
    return n;
  }

 private:
  // Private, so the object can only live on the heap and end through Release.
  ~GXPlainEvent() = default;
};

}  // namespace

// The caller must pass a valid out; CreateEvent checks it first.
HRESULT GXCreatePlainEvent(IGXEvent** out) {
  // The signal and the event are both allocated inside the try. If the second allocation fails,
  // the signal is freed during unwinding and out becomes null.
  try {
    *out = new GXPlainEvent(std::make_shared<GXEventSignal>());
    return GX_OK;
  } catch (const std::bad_alloc&) {
    *out = nullptr;
    return GXE_OUTOFMEMORY;
  }
}

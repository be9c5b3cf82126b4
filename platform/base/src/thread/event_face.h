// GXEventFace: the IGXEvent operations over a GXEventSignal, shared by plain
// events and timer handles.
#pragma once

#include <memory>
#include <utility>

#include "event_signal.h"
#include "gx/basic.h"
#include "gx/eventmgr.h"

// A derived class adds QueryInterface and Release; Release must delete the derived object, as the
// destructor here is protected.
template <class Interface>
class GXEventFace : public Interface {
 public:
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }

  HRESULT Set() override {
    m_signal->Raise(GX_EVENT_SET);
    return GX_OK;
  }

  HRESULT Get(unsigned long wait, unsigned long* mask) override {
    // Taking clears the signal, even when the caller passes no mask to receive it. Without a wait,
    // an event that is not signalled gives 0 and still GX_OK.
    const unsigned long got = m_signal->Take(wait != 0);
    if (mask) *mask = got;
    return GX_OK;
  }

  HRESULT GetMask(unsigned long* mask) override {
    if (!mask) return GXE_POINTER;
    *mask = m_signal->Peek();
    return GX_OK;
  }

  HRESULT Reset() override {
    m_signal->Clear();
    return GX_OK;
  }

 protected:
  explicit GXEventFace(std::shared_ptr<GXEventSignal> signal) : m_signal(std::move(signal)) {}
  ~GXEventFace() = default;

  GXBasic m_ref;
  const std::shared_ptr<GXEventSignal> m_signal;
};

// OwnedVal: a tagGXVAL that owns its copy of a value (text, bytes, object
// reference) and frees it when it goes.
#pragma once

#include <utility>

#include "gx/value.h"

class OwnedVal {
 public:
  OwnedVal() : m_val{} {}
  OwnedVal(const OwnedVal&) = delete;
  OwnedVal& operator=(const OwnedVal&) = delete;
  OwnedVal(OwnedVal&& other) noexcept : m_val(std::exchange(other.m_val, tagGXVAL{})) {}
  OwnedVal& operator=(OwnedVal&& other) noexcept {
    if (this != &other) {
      GXVALClear(&m_val);
      m_val = std::exchange(other.m_val, tagGXVAL{});
    }
    return *this;
  }
  ~OwnedVal() { GXVALClear(&m_val); }

  // A deep copy of `source`; 0, or GXVALCopy's code (this stays empty).
  HRESULT CopyFrom(const tagGXVAL& source) {
    GXVALClear(&m_val);
    HRESULT hr = GXVALCopy(&m_val, &source);
    if (hr != GX_OK) m_val = tagGXVAL{};
    return hr;
  }

  const tagGXVAL& get() const { return m_val; }

 private:
  tagGXVAL m_val;
};

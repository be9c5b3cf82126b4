// GXPtr: owns one counted reference of an interface pointer (RAII inside the
// code; interfaces themselves still pass raw pointers).
#pragma once

#include <utility>

#include "gx/unknown.h"

template <class T>
class GXPtr {
 public:
  GXPtr() = default;
  // Takes over a reference the caller already owns.
  static GXPtr Adopt(T* p) { GXPtr r; r.m_p = p; return r; }
  // Adds a reference of its own.
  static GXPtr Share(T* p) { if (p) p->AddRef(); return Adopt(p); }

  GXPtr(const GXPtr& o) : m_p(o.m_p) { if (m_p) m_p->AddRef(); }
  GXPtr(GXPtr&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
  GXPtr& operator=(GXPtr o) noexcept { std::swap(m_p, o.m_p); return *this; }
  ~GXPtr() { reset(); }

  void reset() { if (T* p = std::exchange(m_p, nullptr)) p->Release(); }
  T* get() const { return m_p; }
  T* operator->() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }
  // Hands the reference to the caller.
  T* detach() { return std::exchange(m_p, nullptr); }
  // Out-parameter slot: releases what is held and gives the address to fill.
  T** put() { reset(); return &m_p; }
  void** put_void() { reset(); return reinterpret_cast<void**>(&m_p); }

  // QueryInterface into another pointer type; empty when not answered.
  template <class U>
  GXPtr<U> as(const GUID& iid) const {
    GXPtr<U> r;
    if (m_p) m_p->QueryInterface(iid, r.put_void());
    return r;
  }

 private:
  T* m_p = nullptr;
};

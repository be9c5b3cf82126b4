// Helpers for classes that implement interfaces: a QueryInterface table walk
// and the usual AddRef/Release over a GXBasic count.
#pragma once

#include <initializer_list>

#include "gx/basic.h"
#include "gx/results.h"
#include "gx/unknown.h"

// One row of a QueryInterface table: an id and the object's interface pointer
// for it (converted from the interface type, so it points at the right base).
struct GXQIEntry {
  const GUID* iid;
  IUnknown* object;
};

// Answers QueryInterface from a table walked in order. The codes of the
// caller's set are used for a null out-pointer and an unanswered id.
inline HRESULT GXQueryTable(const GUID& iid, void** out, std::initializer_list<GXQIEntry> table,
                            const GXCodeSet& codes = GX_PLAIN_CODES) {
  if (!out) return codes.nullPointer;
  *out = nullptr;
  for (const GXQIEntry& e : table) {
    if (*e.iid == iid && e.object) {
      e.object->AddRef();
      *out = e.object;
      return GX_OK;
    }
  }
  return codes.noInterface;
}

// AddRef/Release for a class whose last Release deletes it. Use inside the
// class body: GX_REFCOUNTED_IMPL(m_ref) with a GXBasic member m_ref.
#define GX_REFCOUNTED_IMPL(member)                              \
  unsigned long AddRef() override { return member.IncrRefCount(); } \
  unsigned long Release() override {                            \
    unsigned long n = member.DecrRefCount();                    \
    if (n == 0) delete this;                                    \
    return n;                                                   \
  }

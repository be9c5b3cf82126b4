// TETLock: the toolkit's plain lock, one exclusive lock behind IGXLock,
// whatever the mode and data arguments. It is not re-entrant (a thread does
// not lock it twice); an Unlock while nobody holds it is refused.
#pragma once

#include <condition_variable>
#include <mutex>

#include "gx/dsync.h"
#include "gx/module_glue.h"
#include "gx/object.h"

class GX_EXPORT TETLock final : public IGXLock {
 public:
  TETLock() = default;
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT Lock(unsigned long mode, uint8_t* data, unsigned long length) override;
  HRESULT Unlock(unsigned long mode, uint8_t* data, unsigned long length) override;
  HRESULT ChangeMode(unsigned long from, unsigned long to, uint8_t* data, unsigned long length) override;

 private:
  ~TETLock() = default;
  GXBasic m_ref;
  std::mutex m_mutex;
  std::condition_variable m_freed;
  bool m_held = false;
};

// The toolkit's classes answer a null out-pointer with GXE_POINTER and an
// interface they lack with GXE_CF_NOINTERFACE.
inline constexpr GXCodeSet GX_TET_CODES{GXE_POINTER, GXE_CF_NOINTERFACE, GXE_NOTAVAILABLE};

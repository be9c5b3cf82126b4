// GXExtData (libextinfo): the session each thread works for. Whoever starts
// work on a thread saves (session id, flags, time-out) for it; the toolkit's
// GXContextGetThreadSession reads it back. Records are kept in most recently
// used order up to a capacity of max(128, 4 x the request manager's "REQ"
// ThreadMax), read at every Init and never lowered; a full list drops its
// least recently used record. A record holds its thread object counted, so
// that the object's address is never taken by a later thread while the
// record names it; look-up goes through a hash index on the thread.
#pragma once

#include <atomic>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

#include "gx/extensions.h"
#include "gx/module_base.h"
#include "gx/ptr.h"

inline constexpr GXModuleName kExtDataNames[] = {
    {GX_EXTENSIONDATA_NAME, &IID_IGXModuleExtensionData},
};
inline constexpr GXModuleSurface kExtDataSurface{
    .ownIid = &IID_IGXModuleExtensionData,
    .names = kExtDataNames,
};

inline constexpr unsigned long kExtDataMinCapacity = 128;

class GXExtData final : public GXModuleBase<IGXModuleExtensionData> {
 public:
  GXExtData();

  // Every Init raises the capacity to 4 x ThreadMax when that is more.
  HRESULT Init(IGXObject* context) override;

  HRESULT SaveSessionInfo(char* id, unsigned long flags, unsigned long timeout, IGXThread* thread) override;
  HRESULT GetSessionID(char* buffer, unsigned long length, IGXThread* thread) override;
  HRESULT GetSessionTimeout(unsigned long* out, IGXThread* thread) override;
  HRESULT GetSessionFlags(unsigned long* out, IGXThread* thread) override;
  HRESULT RemoveSessionInfo(IGXThread* thread) override;

  unsigned long Capacity() const;

 private:
  struct Record {
    GXPtr<IGXThread> thread;
    std::string id;
    unsigned long timeout;
    unsigned long flags;
  };
  using Records = std::list<Record>;

  ~GXExtData() override = default;
  // `thread`, or the calling thread's object when null (not counted: the
  // caller's, or held by the calling thread's cache).
  HRESULT ThreadOf(IGXThread* given, IGXThread** out);
  Records::iterator Find(IGXThread* thread);  // m_mutex held; end() when none
  // The record's number (without changing the order); GXE_NOTAVAILABLE when none.
  HRESULT ReadNumber(unsigned long* out, IGXThread* thread, unsigned long Record::*field);

  mutable std::mutex m_mutex;
  Records m_records;  // front: most recently used
  std::unordered_map<IGXThread*, Records::iterator> m_index;
  unsigned long m_capacity = kExtDataMinCapacity;
  GXPtr<IGXModuleThread> m_threads;  // under m_mutex
  std::atomic<IGXModuleThread*> m_threadService{nullptr};
  const uint64_t m_number;  // this module among all made in the process
};

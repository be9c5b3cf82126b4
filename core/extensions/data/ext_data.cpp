#include "ext_data.h"

#include <cstring>
#include <new>

#include "gx/context_functions.h"
#include "gx/gds.h"
#include "gx/iids.h"

HRESULT GXExtData::Init(IGXObject* argument) {
  GXModuleBase::Init(argument);
  GXPtr<IGXContext> context = Context();
  unsigned long threadMax = 64;
  if (context && GXGDSCurrentHierGetLong(context.get(), "REQ", "ThreadMax", &threadMax, 64, 0, 0x201) != GX_OK)
    threadMax = 64;
  std::lock_guard<std::mutex> hold(m_mutex);
  if (threadMax <= (~0ul) / 4 && 4 * threadMax > m_capacity) m_capacity = 4 * threadMax;
  if (context && !m_threads) {
    GXContextGetObject(context.get(), "IID_IGXModuleThread", IID_IGXModuleThread, m_threads.put_void());
    m_threadService.store(m_threads.get(), std::memory_order_release);
  }
  return GX_OK;
}

unsigned long GXExtData::Capacity() const {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_capacity;
}

HRESULT GXExtData::ThreadOf(IGXThread* given, GXPtr<IGXThread>* out) {
  if (given) {
    *out = GXPtr<IGXThread>::Share(given);
    return GX_OK;
  }
  // Set once by the first Init and kept until the module goes.
  IGXModuleThread* threads = m_threadService.load(std::memory_order_acquire);
  if (!threads) return GXE_NOTAVAILABLE;
  if (HRESULT r = threads->GetCurrentThread(out->put())) return r;
  return *out ? GX_OK : GXE_NOTAVAILABLE;
}

GXExtData::Records::iterator GXExtData::Find(IGXThread* thread) {
  auto found = m_index.find(thread);
  return found == m_index.end() ? m_records.end() : found->second;
}

HRESULT GXExtData::SaveSessionInfo(char* id, unsigned long flags, unsigned long timeout, IGXThread* given) {
  if (!id || std::strlen(id) > GX_EXT_SESSIONID_MAX) return GXE_NOTAVAILABLE;
  GXPtr<IGXThread> thread;
  if (HRESULT r = ThreadOf(given, &thread)) return r;
  Records dropped;  // let go after the mutex
  std::lock_guard<std::mutex> hold(m_mutex);
  auto at = Find(thread.get());
  if (at != m_records.end()) {
    if (at->id == id) return GX_OK;  // the first flags and time-out stay
    m_index.erase(thread.get());
    dropped.splice(dropped.end(), m_records, at);
  }
  try {
    m_records.push_front(Record{thread, id, timeout, flags});
    m_index[thread.get()] = m_records.begin();
  } catch (const std::bad_alloc&) {
    if (!m_records.empty() && m_records.front().thread.get() == thread.get()) m_records.pop_front();
    return GXE_OUTOFMEMORY;
  }
  while (m_records.size() > m_capacity) {
    m_index.erase(m_records.back().thread.get());
    dropped.splice(dropped.end(), m_records, std::prev(m_records.end()));
  }
  return GX_OK;
}

HRESULT GXExtData::GetSessionID(char* buffer, unsigned long length, IGXThread* given) {
  GXPtr<IGXThread> thread;
  if (HRESULT r = ThreadOf(given, &thread)) return r;
  std::lock_guard<std::mutex> hold(m_mutex);
  auto at = Find(thread.get());
  if (at == m_records.end() || !buffer || length == 0) return GXE_NOTAVAILABLE;
  const size_t n = std::min<size_t>(at->id.size(), length - 1);
  std::memcpy(buffer, at->id.data(), n);
  buffer[n] = 0;
  m_records.splice(m_records.begin(), m_records, at);  // now the most recently used
  return GX_OK;
}

HRESULT GXExtData::ReadNumber(unsigned long* out, IGXThread* given, unsigned long Record::*field) {
  GXPtr<IGXThread> thread;
  if (HRESULT r = ThreadOf(given, &thread)) return r;
  std::lock_guard<std::mutex> hold(m_mutex);
  auto at = Find(thread.get());
  if (at == m_records.end() || !out) return GXE_NOTAVAILABLE;
  *out = (*at).*field;
  return GX_OK;
}

HRESULT GXExtData::GetSessionTimeout(unsigned long* out, IGXThread* thread) {
  return ReadNumber(out, thread, &Record::timeout);
}

HRESULT GXExtData::GetSessionFlags(unsigned long* out, IGXThread* thread) {
  return ReadNumber(out, thread, &Record::flags);
}

HRESULT GXExtData::RemoveSessionInfo(IGXThread* given) {
  GXPtr<IGXThread> thread;
  if (HRESULT r = ThreadOf(given, &thread)) return r;
  Records dropped;
  std::lock_guard<std::mutex> hold(m_mutex);
  auto at = Find(thread.get());
  if (at == m_records.end()) return GX_OK;
  m_index.erase(thread.get());
  dropped.splice(dropped.end(), m_records, at);
  return GX_OK;
}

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

namespace {

// Each module's number, so that a thread's answer is never taken for
// another module's (nor for a later module's at the same address).
std::atomic<uint64_t> g_lastModuleNumber{0};

// The calling thread's object as the thread service of module `owner` last
// named it, counted. A thread's object is set once as it starts (or adopted
// on first use) and stays until it ends, so the answer holds for the
// thread's life; the reference goes with the thread.
struct CurrentThreadCache {
  uint64_t owner = 0;
  GXPtr<IGXThread> thread;
};
thread_local CurrentThreadCache t_current;

}  // namespace

GXExtData::GXExtData() : GXModuleBase(kExtDataSurface), m_number(++g_lastModuleNumber) {}

HRESULT GXExtData::ThreadOf(IGXThread* given, IGXThread** out) {
  if (given) {
    *out = given;
    return GX_OK;
  }
  if (t_current.owner == m_number && t_current.thread) {
    *out = t_current.thread.get();
    return GX_OK;
  }
  // Set once by the first Init and kept until the module goes.
  IGXModuleThread* threads = m_threadService.load(std::memory_order_acquire);
  if (!threads) return GXE_NOTAVAILABLE;
  GXPtr<IGXThread> current;
  if (HRESULT r = threads->GetCurrentThread(current.put())) return r;
  if (!current) return GXE_NOTAVAILABLE;
  t_current.owner = m_number;
  t_current.thread = std::move(current);
  *out = t_current.thread.get();
  return GX_OK;
}

GXExtData::Records::iterator GXExtData::Find(IGXThread* thread) {
  auto found = m_index.find(thread);
  return found == m_index.end() ? m_records.end() : found->second;
}

HRESULT GXExtData::SaveSessionInfo(char* id, unsigned long flags, unsigned long timeout, IGXThread* given) {
  if (!id) return GXE_NOTAVAILABLE;
  const size_t length = strnlen(id, GX_EXT_SESSIONID_MAX + 1);  // the id is read once
  if (length > GX_EXT_SESSIONID_MAX) return GXE_NOTAVAILABLE;
  IGXThread* thread = nullptr;  // the caller's, or held by the thread's cache
  if (HRESULT r = ThreadOf(given, &thread)) return r;
  Records dropped;  // let go after the mutex
  std::lock_guard<std::mutex> hold(m_mutex);
  auto at = Find(thread);
  if (at != m_records.end()) {
    if (at->id.size() == length && std::memcmp(at->id.data(), id, length) == 0)
      return GX_OK;  // the first flags and time-out stay
    m_index.erase(thread);
    dropped.splice(dropped.end(), m_records, at);
  }
  try {
    m_records.push_front(Record{GXPtr<IGXThread>::Share(thread), std::string(id, length), timeout, flags});
    m_index[thread] = m_records.begin();
  } catch (const std::bad_alloc&) {
    if (!m_records.empty() && m_records.front().thread.get() == thread) m_records.pop_front();
    return GXE_OUTOFMEMORY;
  }
  while (m_records.size() > m_capacity) {
    m_index.erase(m_records.back().thread.get());
    dropped.splice(dropped.end(), m_records, std::prev(m_records.end()));
  }
  return GX_OK;
}

HRESULT GXExtData::GetSessionID(char* buffer, unsigned long length, IGXThread* given) {
  IGXThread* thread = nullptr;  // the caller's, or held by the thread's cache
  if (HRESULT r = ThreadOf(given, &thread)) return r;
  std::lock_guard<std::mutex> hold(m_mutex);
  auto at = Find(thread);
  if (at == m_records.end() || !buffer || length == 0) return GXE_NOTAVAILABLE;
  const size_t n = std::min<size_t>(at->id.size(), length - 1);
  std::memcpy(buffer, at->id.data(), n);
  buffer[n] = 0;
  m_records.splice(m_records.begin(), m_records, at);  // now the most recently used
  return GX_OK;
}

HRESULT GXExtData::ReadNumber(unsigned long* out, IGXThread* given, unsigned long Record::*field) {
  IGXThread* thread = nullptr;  // the caller's, or held by the thread's cache
  if (HRESULT r = ThreadOf(given, &thread)) return r;
  std::lock_guard<std::mutex> hold(m_mutex);
  auto at = Find(thread);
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
  IGXThread* thread = nullptr;  // the caller's, or held by the thread's cache
  if (HRESULT r = ThreadOf(given, &thread)) return r;
  Records dropped;
  std::lock_guard<std::mutex> hold(m_mutex);
  auto at = Find(thread);
  if (at == m_records.end()) return GX_OK;
  m_index.erase(thread);
  dropped.splice(dropped.end(), m_records, at);
  return GX_OK;
}

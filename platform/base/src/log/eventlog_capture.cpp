// The capturing event log that tests hand to the code they test.
#include "gx/eventlog.h"
#include "gx/iids.h"
#include "gx/object.h"

HRESULT GXEventLogCapture::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXEventLog, this}});
}

unsigned long GXEventLogCapture::AddRef() { return m_ref.IncrRefCount(); }

unsigned long GXEventLogCapture::Release() {
  // Kept in a local, since the count goes away with the object.
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXEventLogCapture::Initialize() { return GX_OK; }

HRESULT GXEventLogCapture::SetSchedule(unsigned long, unsigned long) { return GX_OK; }

// Recorded under id 0, so RecordsOf(0) finds what came in without an id.
HRESULT GXEventLogCapture::WriteLog(long severity, unsigned long flag, const char* text) {
  return WriteRecord(0, severity, flag, text);
}

// Nothing to wait for: a record is in memory when WriteRecord returns.
HRESULT GXEventLogCapture::Flush() { return GX_OK; }

// Keeps every record whatever its severity, in the order the calls get the lock; a null text is
// stored as an empty one.
HRESULT GXEventLogCapture::WriteRecord(unsigned long id, long severity, unsigned long flag, const char* text) {
  std::lock_guard lock(m_mutex);
  m_records.push_back({id, severity, flag, text ? text : ""});
  return GX_OK;
}

// Gives a copy taken under the lock, so the caller can walk it while other threads log or clear.
std::vector<GXLogRecord> GXEventLogCapture::Records() const {
  std::lock_guard lock(m_mutex);
  return m_records;
}

size_t GXEventLogCapture::Count() const {
  std::lock_guard lock(m_mutex);
  return m_records.size();
}

std::vector<GXLogRecord> GXEventLogCapture::RecordsOf(unsigned long id) const {
  std::lock_guard lock(m_mutex);
  std::vector<GXLogRecord> out;
  for (const GXLogRecord& r : m_records)
    if (r.id == id) out.push_back(r);
  return out;
}

void GXEventLogCapture::Clear() {
  std::lock_guard lock(m_mutex);
  m_records.clear();
}

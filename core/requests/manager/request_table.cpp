// The request table.
#include "request_table.h"

#include <new>
#include <vector>

#include "request_admin.h"

GXRequestTable::~GXRequestTable() {
  for (GXRequestAdmin* request : m_entries.TakeAll()) request->Release();
}

bool GXRequestTable::Add(const tagGXRequestID& id, GXRequestAdmin* request) {
  if (!request) return false;
  request->AddRef();  // the table's, before another thread can find it
  bool added = false;
  try {
    added = m_entries.Add(Key(id), request);
  } catch (const std::bad_alloc&) {
  }
  if (!added) request->Release();  // the caller still holds its own
  return added;
}

GXPtr<GXRequestAdmin> GXRequestTable::Find(const tagGXRequestID& id) const {
  GXPtr<GXRequestAdmin> found;
  m_entries.Find(Key(id), [&](GXRequestAdmin* request) { found = GXPtr<GXRequestAdmin>::Share(request); });
  return found;
}

bool GXRequestTable::Remove(const tagGXRequestID& id, const GXRequestAdmin* request) {
  GXRequestAdmin* removed = nullptr;
  if (!m_entries.Take(Key(id), &removed, [&](const GXRequestAdmin* held) { return !request || held == request; }))
    return false;
  removed->Release();  // outside the entry's lock
  return true;
}

size_t GXRequestTable::Count() const { return m_entries.Size(); }

std::vector<GXPtr<GXRequestAdmin>> GXRequestTable::All() const {
  std::vector<GXPtr<GXRequestAdmin>> all;
  m_entries.Each([&](uint64_t, GXRequestAdmin* request) { all.push_back(GXPtr<GXRequestAdmin>::Share(request)); });
  return all;
}

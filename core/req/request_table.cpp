// The request table.
#include "request_table.h"

#include <new>
#include <vector>

#include "request_admin.h"

GXRequestTable::~GXRequestTable() {
  std::vector<GXRequestAdmin*> left;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    for (auto& [key, request] : m_entries) left.push_back(request);
    m_entries.clear();
  }
  for (GXRequestAdmin* request : left) request->Release();
}

bool GXRequestTable::Add(const tagGXRequestID& id, GXRequestAdmin* request) {
  if (!request) return false;
  try {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (!m_entries.emplace(Key(id), request).second) return false;
    request->AddRef();
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

GXPtr<GXRequestAdmin> GXRequestTable::Find(const tagGXRequestID& id) const {
  std::lock_guard<std::mutex> hold(m_mutex);
  auto it = m_entries.find(Key(id));
  return it == m_entries.end() ? GXPtr<GXRequestAdmin>() : GXPtr<GXRequestAdmin>::Share(it->second);
}

bool GXRequestTable::Remove(const tagGXRequestID& id, const GXRequestAdmin* request) {
  GXPtr<GXRequestAdmin> removed;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    auto it = m_entries.find(Key(id));
    if (it == m_entries.end() || (request && it->second != request)) return false;
    removed = GXPtr<GXRequestAdmin>::Adopt(it->second);
    m_entries.erase(it);
  }
  return true;
}

size_t GXRequestTable::Count() const {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_entries.size();
}

std::vector<GXPtr<GXRequestAdmin>> GXRequestTable::All() const {
  std::vector<GXPtr<GXRequestAdmin>> all;
  std::lock_guard<std::mutex> hold(m_mutex);
  all.reserve(m_entries.size());
  for (const auto& [key, request] : m_entries) all.push_back(GXPtr<GXRequestAdmin>::Share(request));
  return all;
}

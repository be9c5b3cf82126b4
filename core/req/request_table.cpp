// The request table.
#include "request_table.h"

#include <new>
#include <vector>

#include "request_admin.h"

GXRequestTable::~GXRequestTable() {
  std::vector<GXRequestAdmin*> left;
  m_entries.EachShard([&](auto& map) {
    for (auto& [key, request] : map) left.push_back(request);
    map.clear();
  });
  for (GXRequestAdmin* request : left) request->Release();
}

bool GXRequestTable::Add(const tagGXRequestID& id, GXRequestAdmin* request) {
  if (!request) return false;
  try {
    return m_entries.With(Key(id), [&](auto& map) {
      if (!map.emplace(Key(id), request).second) return false;
      request->AddRef();
      return true;
    });
  } catch (const std::bad_alloc&) {
    return false;
  }
}

GXPtr<GXRequestAdmin> GXRequestTable::Find(const tagGXRequestID& id) const {
  return m_entries.With(Key(id), [&](const auto& map) {
    auto it = map.find(Key(id));
    return it == map.end() ? GXPtr<GXRequestAdmin>() : GXPtr<GXRequestAdmin>::Share(it->second);
  });
}

bool GXRequestTable::Remove(const tagGXRequestID& id, const GXRequestAdmin* request) {
  GXPtr<GXRequestAdmin> removed;  // released after the mutex is given back
  return m_entries.With(Key(id), [&](auto& map) {
    auto it = map.find(Key(id));
    if (it == map.end() || (request && it->second != request)) return false;
    removed = GXPtr<GXRequestAdmin>::Adopt(it->second);
    map.erase(it);
    return true;
  });
}

size_t GXRequestTable::Count() const { return m_entries.Size(); }

std::vector<GXPtr<GXRequestAdmin>> GXRequestTable::All() const {
  std::vector<GXPtr<GXRequestAdmin>> all;
  m_entries.EachShard([&](const auto& map) {
    for (const auto& [key, request] : map) all.push_back(GXPtr<GXRequestAdmin>::Share(request));
  });
  return all;
}

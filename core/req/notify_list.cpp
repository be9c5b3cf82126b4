// The notification clients of a request.
#include "notify_list.h"

#include <algorithm>
#include <new>

#include "gx/results.h"

HRESULT GXNotifyList::Add(IGXNotify* client, unsigned long value, unsigned long* cookie) {
  try {
    auto entry = std::make_shared<Entry>();
    entry->client = GXPtr<IGXNotify>::Share(client);
    entry->value = value;
    std::lock_guard<std::mutex> hold(m_mutex);
    entry->cookie = m_nextCookie;
    m_entries.push_back(entry);
    // Raised only after push_back succeeded, so an Add that runs out of memory uses up no cookie:
    // if 5 was next, the following Add still gets 5.
    ++m_nextCookie;
    if (cookie) *cookie = entry->cookie;
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
  return GX_OK;
}

void GXNotifyList::Remove(unsigned long cookie) {
  std::vector<std::shared_ptr<Entry>> removed;  // released after the mutex
  std::lock_guard<std::mutex> hold(m_mutex);
  // Keeps the order of the remaining clients, which Notify depends on: removing 2 from 1, 2, 3
  // leaves 1, 3. An unknown cookie moves nothing.
  auto keep = std::stable_partition(m_entries.begin(), m_entries.end(),
                                    [cookie](const auto& e) { return e->cookie != cookie; });
  for (auto it = keep; it != m_entries.end(); ++it) {
    (*it)->removed.store(true);
    removed.push_back(std::move(*it));
  }
  m_entries.erase(keep, m_entries.end());
}

// Calls the newest client first, from a snapshot and without the mutex, so a client may add or
// remove clients while it is called. One added meanwhile waits for the next Notify; one removed
// before its turn is skipped through its flag.
void GXNotifyList::Notify(IGXObject* source, unsigned long kind, unsigned long a, unsigned long b) {
  std::vector<std::shared_ptr<Entry>> snapshot;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    snapshot.assign(m_entries.rbegin(), m_entries.rend());
  }
  for (const auto& entry : snapshot) {
    if (entry->removed.load()) continue;
    entry->client->OnNotify(source, kind, a, b, entry->value);
  }
}

void GXNotifyList::Clear() {
  std::vector<std::shared_ptr<Entry>> removed;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    removed.swap(m_entries);
  }
  // A Notify still walking its snapshot skips the clients it has not reached yet.
  for (const auto& e : removed) e->removed.store(true);
}

size_t GXNotifyList::Count() const {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_entries.size();
}

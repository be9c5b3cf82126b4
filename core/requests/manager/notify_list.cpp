// The notification clients of a request.
#include "notify_list.h"

#include <algorithm>
#include <array>
#include <new>
#include <utility>

#include "gx/results.h"

HRESULT GXNotifyList::Add(IGXNotify* client, unsigned long value, unsigned long* cookie) {
  try {
    std::lock_guard hold(m_mutex);
    m_entries.push_back(Entry{GXPtr<IGXNotify>::Share(client), value, m_nextCookie});
    if (cookie) *cookie = m_nextCookie;
    ++m_nextCookie;
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
  return GX_OK;
}

void GXNotifyList::Remove(unsigned long cookie) {
  std::vector<Entry> removed;  // released after the mutex
  std::lock_guard hold(m_mutex);
  auto keep = std::stable_partition(m_entries.begin(), m_entries.end(),
                                    [cookie](const Entry& e) { return e.cookie != cookie; });
  if (keep == m_entries.end()) return;
  m_removals.fetch_add(1, std::memory_order_release);
  try {
    removed.assign(std::make_move_iterator(keep), std::make_move_iterator(m_entries.end()));
  } catch (const std::bad_alloc&) {
    // released under the mutex instead
  }
  m_entries.erase(keep, m_entries.end());
}

bool GXNotifyList::Holds(unsigned long cookie) const {
  std::lock_guard hold(m_mutex);
  return std::any_of(m_entries.begin(), m_entries.end(), [cookie](const Entry& e) { return e.cookie == cookie; });
}

void GXNotifyList::Notify(IGXObject* source, unsigned long kind, unsigned long a, unsigned long b) {
  // A request has one client or two: their snapshot stays on the stack.
  constexpr size_t kFew = 4;
  std::array<Entry, kFew> few;
  std::vector<Entry> many;
  size_t count = 0;
  uint64_t removals = 0;
  {
    std::lock_guard hold(m_mutex);
    removals = m_removals.load(std::memory_order_relaxed);
    count = m_entries.size();
    if (count <= kFew) {
      std::copy(m_entries.rbegin(), m_entries.rend(), few.begin());
    } else {
      try {
        many.assign(m_entries.rbegin(), m_entries.rend());
      } catch (const std::bad_alloc&) {
        count = 0;  // nobody can be told without the memory for the snapshot
      }
    }
  }
  Entry* snapshot = count <= kFew ? few.data() : many.data();
  for (size_t i = 0; i < count; ++i) {
    const Entry& entry = snapshot[i];
    // Removed meanwhile (by a client called before, or another thread)?
    if (m_removals.load(std::memory_order_acquire) != removals && !Holds(entry.cookie)) continue;
    entry.client->OnNotify(source, kind, a, b, entry.value);
  }
}

void GXNotifyList::Clear() {
  std::vector<Entry> removed;  // released after the mutex
  std::lock_guard hold(m_mutex);
  if (m_entries.empty()) return;
  m_removals.fetch_add(1, std::memory_order_release);
  removed.swap(m_entries);
}

size_t GXNotifyList::Count() const {
  std::lock_guard hold(m_mutex);
  return m_entries.size();
}

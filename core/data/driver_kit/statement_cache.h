// GXStatementCache: the prepared statements a connection keeps for their
// next use, by SQL text. A query whose text comes again (a page's queries,
// page after page) then runs on the statement prepared the first time
// instead of being parsed and planned again by the database.
//
// A statement is in the cache only while nobody uses it: Take hands it out
// (and forgets it), Put gives it back once its rows are done with. At most
// `capacity` statements are kept; the least recently given back goes first.
// A text longer than kGXStatementCacheTextMax is never kept, so the cache
// holds at most capacity x that many bytes of text.
#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

inline constexpr size_t kGXStatementCacheTextMax = 4096;

template <class Handle>
class GXStatementCache {
 public:
  void SetCapacity(size_t capacity) {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_capacity = capacity;
  }

  // The statement kept for `text`, no longer in the cache; nullopt when none is.
  std::optional<Handle> Take(std::string_view text) {
    std::lock_guard<std::mutex> hold(m_mutex);
    for (size_t i = m_entries.size(); i-- > 0;) {
      if (m_entries[i].first != text) continue;
      Handle handle = m_entries[i].second;
      m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
      return handle;
    }
    return std::nullopt;
  }

  // Keeps `handle` for `text`. Returns the statement the caller must free
  // now: the one pushed out when the cache was full, or `handle` itself when
  // it is not kept (no room at all, or a text too long to keep).
  std::optional<Handle> Put(std::string_view text, Handle handle) {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_capacity == 0 || text.size() > kGXStatementCacheTextMax) return handle;
    std::optional<Handle> out;
    if (m_entries.size() >= m_capacity) {
      out = m_entries.front().second;
      m_entries.erase(m_entries.begin());
    }
    m_entries.emplace_back(std::string(text), handle);
    return out;
  }

  // Every kept statement, for the caller to free; the cache is then empty.
  std::vector<Handle> TakeAll() {
    std::lock_guard<std::mutex> hold(m_mutex);
    std::vector<Handle> out;
    out.reserve(m_entries.size());
    for (auto& entry : m_entries) out.push_back(entry.second);
    m_entries.clear();
    return out;
  }

  size_t Size() const {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_entries.size();
  }

 private:
  mutable std::mutex m_mutex;
  size_t m_capacity = 0;
  std::vector<std::pair<std::string, Handle>> m_entries;  // least recently given back first
};

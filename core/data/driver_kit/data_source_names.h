// A driver module's own list of data source names and descriptions
// (AddDataSourceName; the ODBC driver fills it from its driver library with
// InitDataSources). Nothing in the drivers reads it back but the module's
// owner: it is kept for the module's administration and its tests.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

class GXDataSourceNames {
 public:
  void Add(std::string name, std::string description) {
    std::lock_guard hold(m_mutex);
    m_entries.emplace_back(std::move(name), std::move(description));
  }
  // (name, description) in the order added.
  std::vector<std::pair<std::string, std::string>> Entries() const {
    std::lock_guard hold(m_mutex);
    return m_entries;
  }

 private:
  mutable std::mutex m_mutex;
  std::vector<std::pair<std::string, std::string>> m_entries;
};

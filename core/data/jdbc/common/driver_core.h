// What every JDBC-style driver module keeps beside its own logic: the
// settings record in force, read below the driver's key through its kit
// table (a reload puts a new record in force with one store; the records it
// replaced stay allocated, since running requests may still read them), the
// connection cache, made once on first use, and the statistics of
// administration command 140.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "driver_kit/driver_admin.h"
#include "driver_kit/driver_settings.h"
#include "gx/eventmgr.h"
#include "jdbc/common/conn_cache.h"
#include "jdbc/common/dad_config.h"

class GXJDBCDriverCore {
 public:
  // The table's defaults in force until the first Read, with `first`
  // applied to them.
  template <class Adjust>
  GXJDBCDriverCore(GXDriverSettingTable table, const char* path, Adjust first) : m_table(table), m_path(path) {
    GXDriverSettings block;
    GXDriverSettingsDefaults(table, &block);
    dad_config_params record = GXDadConfigFromSettings(block);
    first(record);
    Publish(record);
  }
  GXJDBCDriverCore(const GXJDBCDriverCore&) = delete;
  GXJDBCDriverCore& operator=(const GXJDBCDriverCore&) = delete;

  const dad_config_params& Config() const { return *m_inForce.load(std::memory_order_acquire); }
  void Publish(const dad_config_params& record) {
    std::lock_guard hold(m_mutex);
    m_records.push_back(std::make_unique<dad_config_params>(record));
    m_inForce.store(m_records.back().get(), std::memory_order_release);
  }
  // Every value of the table read below the driver's key.
  void Read(IGXContext* context) {
    GXDriverSettings block;
    GXDriverReadSettings(context, m_path, m_table, &block, nullptr);
    Publish(GXDadConfigFromSettings(block));
  }
  // One thread limit (10 the minimum, 20 the maximum) as configured.
  uint32_t ThreadLimit(IGXContext* context, uint16_t id) const {
    return GXDriverReadSetting(context, m_path, *GXDriverFindSetting(m_table, id));
  }
  void SetGiveUpTime(uint32_t seconds) {
    dad_config_params record = Config();
    record.ConnGiveUpTime = seconds;
    Publish(record);
  }

  // The cache once made (null before), read without a lock.
  GXConnCache* Ready() const { return m_cacheReady.load(std::memory_order_acquire); }
  // The cache, made at the first call with `module` as its owner and the
  // messages of `messageBase`; without an event manager it works without
  // its cleaner.
  GXConnCache* Cache(IGXObject* module, IGXEventMgr* events, unsigned long messageBase) {
    if (GXConnCache* ready = Ready()) return ready;
    std::lock_guard hold(m_cacheMutex);
    if (!m_cache) {
      auto cache = std::make_unique<GXConnCache>(module, &Config(), events, 0, messageBase);
      cache->Init();
      m_cache = std::move(cache);
      m_cacheReady.store(m_cache.get(), std::memory_order_release);
    }
    return m_cache.get();
  }
  // The free connections closed (they hold the module).
  void CloseFree() {
    std::lock_guard hold(m_cacheMutex);
    if (m_cache) m_cache->ForceAll(0);
  }
  void RestartCleaner() {
    std::lock_guard hold(m_cacheMutex);
    if (m_cache) m_cache->Init();
  }
  void DropCache() {
    m_cacheReady = nullptr;
    m_cache.reset();
  }

  GXDriverStats stats;

 private:
  const GXDriverSettingTable m_table;
  const char* const m_path;
  std::mutex m_mutex;
  std::vector<std::unique_ptr<dad_config_params>> m_records;
  std::atomic<dad_config_params*> m_inForce{nullptr};
  std::mutex m_cacheMutex;
  std::unique_ptr<GXConnCache> m_cache;
  std::atomic<GXConnCache*> m_cacheReady{nullptr};
};

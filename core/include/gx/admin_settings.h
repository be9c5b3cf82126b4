// A module's settings as one table, read at Init and by the reload command,
// and set and read by the administration commands 100 and 110. The rows are
// the module's setting rows (gx/setting_rows.h), each bound to the value in
// use, in the rows' order:
//
//   inline constexpr GXSettingRow kCacheSettings[] = {
//       {.path = "CACHE", .name = "CacheSize", .defaultValue = 100, .min = 1, .max = 100000, .adminId = 10},
//       {.path = "CACHE", .name = "TTL", .defaultValue = 60, .min = 0, .max = 86400, .adminId = 20},
//   };
//   std::atomic<int32_t> m_cacheSize{100}, m_ttl{60};
//   GXAdminSettings m_settings{kCacheSettings, {&m_cacheSize, &m_ttl}};
//
//   m_settings.Load(context);                                     // at Init
//
//   HRESULT MyAdmin::ExecuteCmd(cmd, flags, in, out, context) {
//     if (!in || !out || !context || !Owner()) return GXE_NOTAVAILABLE;
//     if (HRESULT hr = m_settings.Execute(cmd, flags, in, context); hr != GX_OK) return hr;
//     ... the module's own commands ...
//     return GXAdmin::ExecuteCmd(cmd, flags, in, out, context);
//   }
//
// Values live in the configuration directory below the current instance's
// key at the table's path; an engine's own key overrides the instance's.
//
// Bounds: a value outside [min, max] is never stored: Load takes the default
// instead, command 100 refuses it (GXE_NOTAVAILABLE). A row with a floor never ends
// below the floor row's value: Load and 100 lift it to that value, and a 100
// that raises the floor row raises it too.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gx/context.h"
#include "gx/setting_rows.h"
#include "gx/types.h"
#include "gx/value.h"

struct GXAdminSetting {
  uint16_t id;                  // in commands 100 and 110; 0: read, but not addressable
  const char* name;             // the configuration value name
  std::atomic<int32_t>* value;  // the value in use, read by the module's threads
  int32_t defaultValue;
  int32_t min;
  int32_t max;
  uint16_t floorId = 0;         // the id of the row this one never ends below; 0: none
  bool special = false;         // read and written below the table's special path, when it has one
};

class GXAdminSettings {
 public:
  struct Options {
    // A second path of this instance (an object's own settings, e.g.
    // "ENG\3\REQ\XAReqMgr"), for the rows marked special; empty: none.
    std::string specialPath;
    // Runs after every Load (values an object fixes whatever is configured).
    std::function<void()> afterLoad;
  };

  GXAdminSettings(const char* subPath, std::vector<GXAdminSetting> rows, Options options = {});
  // The table of `rows` (all below the first row's path), the row at i
  // kept in values[i]; a row without a value is left out.
  GXAdminSettings(GXSettingTable rows, std::vector<std::atomic<int32_t>*> values, Options options = {});

  // Reads every value; one that is missing, unreadable or out of bounds is
  // set to its default (every value, without a context). Then the floors,
  // then Options::afterLoad.
  void Load(IGXContext* context) const;

  // The table's part of a command: reload (10 with GXADMIN_FLAG_SPECIFIC),
  // set (100) and get (110). Any other command: 0, nothing done.
  //
  // 100: an unknown id, a missing '(' or a value out of bounds stops the
  // command at that entry with GXE_NOTAVAILABLE (entries before it stay set). With
  // flag 0 each value is first written to the configuration, to the
  // instance's key when "scope" is in `in`, else to this engine's key (a
  // special row of a table with a special path: below that path, where it
  // is read); a failed write is returned at once and that value is not set.
  // 110: with flag 0 the configured value (its default when none is
  // configured), otherwise the value in use; an unknown id gives GXE_NOTAVAILABLE.
  HRESULT Execute(unsigned long command, unsigned long flags, IGXValList* in,
                  IGXContext* context) const;

  const GXAdminSetting* Find(uint16_t id) const;
  const std::string& SpecialKeyPath() const { return m_options.specialPath; }

 private:
  const char* PathOf(const GXAdminSetting& row) const;
  void Store(const GXAdminSetting& row, int32_t value) const;
  HRESULT Set(IGXValList* in, IGXContext* context) const;
  HRESULT Get(IGXValList* in, IGXContext* context) const;
  HRESULT Persist(const GXAdminSetting& row, int32_t value, bool scope, IGXContext* context) const;
  HRESULT ReadConfigured(const GXAdminSetting& row, IGXContext* context, int32_t* value) const;

  std::string m_subPath;
  std::vector<GXAdminSetting> m_rows;
  Options m_options;
};

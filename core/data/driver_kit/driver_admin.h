// A classic driver's administration object over its settings table
// (driver_settings.h): the reload (command 10 with the specific flag), set
// (100), get (110) and statistics (140).
//
//   100  each id of the table, in order: a thread limit goes to the
//        module's request manager at once; the value is written below every
//        key path of the driver; the give-up time is also put in use at once. An unknown id, or a value that is not a
//        number, stops the command with GXE_NOTAVAILABLE (entries before it stay
//        written); a failed write stops it with that result. After the last
//        entry an apply flag of 0 reloads the module, so a set value is in
//        use at once; with a flag of 1 it comes into use at the next reload
//        (the thread limits and the give-up time excepted). A fixed row
//        is accepted and written nowhere.
//   110  each id read below the first key path (the configuration, not the
//        values in use), a fixed row's default; an unknown id or a failed
//        read stops the command.
//   140  10 queries run, 20 prepared and callable executions, 30
//        connections made, 40 connections open; any other id GXE_NOTAVAILABLE.
//
// The flags differ from gx/admin_settings.h's on purpose: there a set with
// flag 0 writes the configuration and flag 1 only changes the values in use;
// here the configuration is always written, and the flag says whether the
// module reloads now.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>

#include "driver_kit/driver_settings.h"
#include "gx/admin.h"
#include "gx/setting_rows.h"

// The commands of a driver's administration object besides 10, 100 and 110.
inline constexpr GXCommandRow kDriverCommands[] = {
    {140, false, "statistics", "10 queries run, 20 prepared and callable executions, 30 connections made, 40 open"},
};

// The counters of command 140.
struct GXDriverStats {
  std::atomic<uint32_t> queriesRun{0};
  std::atomic<uint32_t> preparedExecutions{0};
  std::atomic<uint32_t> connectionsMade{0};
  std::atomic<uint32_t> connectionsOpen{0};
  std::atomic<uint32_t> statementsReused{0};  // queries run on a kept statement (not reported)
};

// What the handler asks of its module.
class GXDriverAdminHost {
 public:
  // Settings read again, thread limits sent again, cleaner restarted.
  virtual void AdminReload() = 0;
  // Command 100 of one thread limit (id 10 minimum, 20 maximum) to the
  // module's own request manager; nothing without one.
  virtual void AdminThreadLimit(IGXContext* context, uint16_t id, uint32_t value) = 0;
  // The give-up time of a cache wait, in use from now.
  virtual void AdminGiveUpTime(uint32_t seconds) = 0;
  virtual GXDriverStats& AdminStats() = 0;

 protected:
  ~GXDriverAdminHost() = default;
};

struct GXDriverAdminSpec {
  const char* name;         // "Module ODBC Data Basic"
  const char* description;  // "provides ODBC DAD services"
  GXDriverSettingTable settings;
  std::span<const char* const> paths;  // a set writes below each; a get reads below the first
};

class GXDriverAdmin final : public GXAdmin {
 public:
  // `host` is the module, `owner` its IGXObject (held for each command).
  GXDriverAdmin(const GXDriverAdminSpec& spec, GXDriverAdminHost* host, IGXObject* owner);
  HRESULT ExecuteCmd(unsigned long command, unsigned long flags, IGXValList* in, IGXValList* out,
                     IGXContext* context) override;

 private:
  ~GXDriverAdmin() override = default;
  HRESULT Set(unsigned long flags, IGXValList* in, IGXValList* out, IGXContext* context);
  HRESULT Get(unsigned long flags, IGXValList* in, IGXValList* out, IGXContext* context);
  HRESULT Stats(IGXValList* in);

  const GXDriverAdminSpec& m_spec;
  GXDriverAdminHost* const m_host;
};

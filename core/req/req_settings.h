// The "REQ" settings of a request manager, in one table that construction and
// the reload command (10) both read, and that the set and get commands (100,
// 110) address by id.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "gx/context.h"
#include "gx/types.h"

// What kind of manager the settings belong to: the kind decides where its
// values come from and which are fixed.
enum class GXReqMgrKind {
  Plain,      // the default manager and any other: "REQ"
  XA,         // "XAReqMgr": ENG\<engine>\REQ\XAReqMgr for the thread and step limits
  Unbounded,  // "UnboundedReqMgr": no thread limit, ThreadMin 0, StepMax 200
};

// The values in use. Handler threads read them while administration changes
// them; each is one 32-bit word.
struct GXReqSettings {
  std::atomic<int32_t> threadMin{8};
  std::atomic<int32_t> threadMax{64};
  std::atomic<int32_t> stepMax{200};
  std::atomic<int32_t> keepDuplicateFormValues{0};
};

// One setting: its id in commands 100 and 110 (0: not addressable), its value
// name, where it lives and its default.
struct GXReqSettingRow {
  uint16_t adminId;
  const char* name;
  std::atomic<int32_t> GXReqSettings::*field;
  int32_t defaultValue;
  bool perManager;  // read from the XA manager's own key path
};

// Ids of commands 100 and 110.
enum : uint16_t {
  GXREQ_SETTING_THREADMIN = 10,
  GXREQ_SETTING_THREADMAX = 20,
  GXREQ_SETTING_STEPMAX = 30,
};

inline constexpr char GXREQ_SETTINGS_PATH[] = "REQ";
constexpr int32_t GXREQ_UNBOUNDED_THREADMAX = 0x7FFFFFFF;

// Where one manager keeps its settings and how it reads them.
class GXReqSettingsTable {
 public:
  // The XA manager's key path is made from this engine's number.
  GXReqSettingsTable(GXReqMgrKind kind, GXReqSettings& values);

  // Reads every setting (a value that is missing or unreadable takes its
  // default), applies the kind's fixed values, and lifts ThreadMax to ThreadMin.
  void Load(IGXContext* context) const;

  static const GXReqSettingRow* Find(uint16_t adminId);
  // Applies one value of command 100 with the cross rules between the limits:
  // ThreadMax never ends below ThreadMin.
  void Apply(const GXReqSettingRow& row, int32_t value) const;
  // The configured value of a row (its default when none is configured); a
  // damaged directory gives its failure.
  HRESULT ReadConfigured(IGXContext* context, const GXReqSettingRow& row, int32_t* value) const;
  // Writes a value of command 100: with `scope` below the instance's key,
  // otherwise below this engine's own key.
  HRESULT Persist(IGXContext* context, const GXReqSettingRow& row, int32_t value, bool scope) const;

  // "ENG\<n>\REQ\XAReqMgr" for the XA manager, else empty.
  const std::string& SpecialKeyPath() const { return m_specialPath; }
  GXReqMgrKind Kind() const { return m_kind; }

 private:
  const char* PathOf(const GXReqSettingRow& row) const;

  GXReqMgrKind m_kind;
  GXReqSettings& m_values;
  std::string m_specialPath;
};

// The "REQ" settings table and how each kind of manager reads it.
#include "req_settings.h"

#include <algorithm>
#include <cstdio>

#include "gx/engine_identity.h"
#include "gx/gds.h"
#include "gx/reqmgr.h"

namespace {

// The flags every hierarchy lookup of these settings passes.
constexpr unsigned long kHierFlags = 0x201;

// id, value name, field, default, read from the XA manager's own path.
const GXReqSettingRow kRows[] = {
    {GXREQ_SETTING_THREADMAX, "ThreadMax", &GXReqSettings::threadMax, 64, true},
    {GXREQ_SETTING_THREADMIN, "ThreadMin", &GXReqSettings::threadMin, 8, true},
    {GXREQ_SETTING_STEPMAX, "StepMax", &GXReqSettings::stepMax, 200, true},
    {0, "KeepDuplicateFormValues", &GXReqSettings::keepDuplicateFormValues, 0, false},
};

std::string XAKeyPath() {
  char path[64];
  std::snprintf(path, sizeof path, "ENG\\%u\\REQ\\%s", GXGetThisEngineNumber() & 0xFFFFu, GX_XAREQMGR);
  return path;
}

}  // namespace

GXReqSettingsTable::GXReqSettingsTable(GXReqMgrKind kind, GXReqSettings& values)
    : m_kind(kind), m_values(values) {
  if (kind == GXReqMgrKind::XA) m_specialPath = XAKeyPath();
}

const GXReqSettingRow* GXReqSettingsTable::Find(uint16_t adminId) {
  if (adminId == 0) return nullptr;
  for (const GXReqSettingRow& row : kRows)
    if (row.adminId == adminId) return &row;
  return nullptr;
}

const char* GXReqSettingsTable::PathOf(const GXReqSettingRow& row) const {
  return row.perManager && !m_specialPath.empty() ? m_specialPath.c_str() : GXREQ_SETTINGS_PATH;
}

HRESULT GXReqSettingsTable::ReadConfigured(IGXContext* context, const GXReqSettingRow& row,
                                           int32_t* value) const {
  unsigned long number = static_cast<uint32_t>(row.defaultValue);
  HRESULT hr = GXGDSCurrentHierGetLong(context, PathOf(row), row.name, &number,
                                       static_cast<uint32_t>(row.defaultValue), 0, kHierFlags);
  if (hr != GX_OK && hr != GXE_GDS_NOTFOUND) return hr;
  // The directory keeps 32-bit words; a negative setting is its two's complement.
  *value = hr == GX_OK ? static_cast<int32_t>(static_cast<uint32_t>(number)) : row.defaultValue;
  return GX_OK;
}

void GXReqSettingsTable::Load(IGXContext* context) const {
  for (const GXReqSettingRow& row : kRows) {
    int32_t value = row.defaultValue;
    if (context && ReadConfigured(context, row, &value) != GX_OK) value = row.defaultValue;
    (m_values.*row.field).store(value);
  }
  if (m_kind == GXReqMgrKind::Unbounded) {
    m_values.threadMin.store(0);
    m_values.stepMax.store(200);
    m_values.threadMax.store(GXREQ_UNBOUNDED_THREADMAX);
  }
  m_values.threadMax.store(std::max(m_values.threadMax.load(), m_values.threadMin.load()));
}

void GXReqSettingsTable::Apply(const GXReqSettingRow& row, int32_t value) const {
  switch (row.adminId) {
    case GXREQ_SETTING_THREADMIN:
      m_values.threadMin.store(value);
      if (m_values.threadMax.load() < value) m_values.threadMax.store(value);
      break;
    case GXREQ_SETTING_THREADMAX:
      m_values.threadMax.store(std::max(value, m_values.threadMin.load()));
      break;
    default:
      (m_values.*row.field).store(value);
      break;
  }
}

HRESULT GXReqSettingsTable::Persist(IGXContext* context, const GXReqSettingRow& row, int32_t value,
                                    bool scope) const {
  const unsigned long word = static_cast<uint32_t>(value);
  // The XA manager's path already names this engine: it is written as it is
  // read, so that a reload finds the value again.
  if (scope || (row.perManager && !m_specialPath.empty()))
    return GXGDSCurrentSetLong(context, PathOf(row), row.name, word);
  return GXGDSCurrentEngineSetLong(context, PathOf(row), row.name, word);
}

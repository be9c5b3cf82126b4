// GXAdminSettings: a module's settings table behind commands 10, 100 and 110.
#include "gx/admin_settings.h"

#include <utility>

#include "gx/admin.h"
#include "gx/admin_codec.h"
#include "gx/gds.h"
#include "gx/results.h"

namespace {

// The flags the hierarchy lookup is called with throughout the system.
constexpr unsigned long kHierFlags = 0x201;

bool InBounds(const GXAdminSetting& row, int32_t value) {
  return value >= row.min && value <= row.max;
}

bool HasScope(IGXValList* in) {
  uint16_t type = 0;
  GXVALUE value{};
  return GXGetValList(in, GXADMIN_SCOPE, &type, &value) == GX_OK;
}

}  // namespace

GXAdminSettings::GXAdminSettings(const char* subPath, std::vector<GXAdminSetting> rows)
    : m_subPath(subPath ? subPath : ""), m_rows(std::move(rows)) {}

const GXAdminSetting* GXAdminSettings::Find(uint16_t id) const {
  for (const GXAdminSetting& row : m_rows)
    if (row.id == id) return &row;
  return nullptr;
}

HRESULT GXAdminSettings::ReadConfigured(const GXAdminSetting& row, IGXContext* context,
                                        int32_t* value) const {
  unsigned long number = static_cast<uint32_t>(row.defaultValue);
  HRESULT hr = GXGDSCurrentHierGetLong(context, m_subPath.c_str(), row.name, &number,
                                       static_cast<uint32_t>(row.defaultValue), 0, kHierFlags);
  if (hr != GX_OK && hr != GXE_GDS_NOTFOUND) return hr;
  // Numbers are stored as 32-bit words; a negative setting is its two's complement.
  *value = hr == GX_OK ? static_cast<int32_t>(static_cast<uint32_t>(number)) : row.defaultValue;
  return GX_OK;
}

void GXAdminSettings::Load(IGXContext* context) const {
  for (const GXAdminSetting& row : m_rows) {
    int32_t value = row.defaultValue;
    if (ReadConfigured(row, context, &value) != GX_OK || !InBounds(row, value))
      value = row.defaultValue;
    row.value->store(value, std::memory_order_relaxed);
  }
}

HRESULT GXAdminSettings::Persist(const GXAdminSetting& row, int32_t value, bool scope,
                                 IGXContext* context) const {
  const unsigned long word = static_cast<uint32_t>(value);
  return scope ? GXGDSCurrentSetLong(context, m_subPath.c_str(), row.name, word)
               : GXGDSCurrentEngineSetLong(context, m_subPath.c_str(), row.name, word);
}

HRESULT GXAdminSettings::Set(IGXValList* in, IGXContext* context) const {
  const bool scope = HasScope(in);
  uint8_t flag = 0;
  return GXAdminDecodeSet(in, &flag, [&](uint16_t id, int32_t value) -> HRESULT {
    const GXAdminSetting* row = Find(id);
    if (!row || !InBounds(*row, value)) return GXE_NOTAVAILABLE;
    if (flag == 0) {
      HRESULT hr = Persist(*row, value, scope, context);
      if (hr != GX_OK) return hr;
    }
    row->value->store(value, std::memory_order_relaxed);
    return GX_OK;
  });
}

HRESULT GXAdminSettings::Get(IGXValList* in, IGXContext* context) const {
  uint8_t flag = 0;
  return GXAdminEncodeGet(in, &flag, [&](uint16_t id, int32_t* value) -> HRESULT {
    const GXAdminSetting* row = Find(id);
    if (!row) return GXE_NOTAVAILABLE;
    if (flag == 0) return ReadConfigured(*row, context, value);
    *value = row->value->load(std::memory_order_relaxed);
    return GX_OK;
  });
}

HRESULT GXAdminSettings::Execute(unsigned long command, unsigned long flags, IGXValList* in,
                                 IGXContext* context) const {
  if (flags & GXADMIN_FLAG_SPECIFIC) {
    if (command == GXADMIN_CMD_RELOAD) Load(context);
    return GX_OK;
  }
  if (command == GXADMIN_CMD_SET) return Set(in, context);
  if (command == GXADMIN_CMD_GET) return Get(in, context);
  return GX_OK;
}

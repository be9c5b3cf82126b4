// GXAdminSettings: a module's settings table behind commands 10, 100 and 110.
#include "gx/admin_settings.h"

#include <algorithm>
#include <utility>

#include "gx/admin.h"
#include "gx/admin_codec.h"
#include "gx/gds.h"
#include "gx/results.h"

namespace {

// The flags the hierarchy lookup is called with throughout the system.
constexpr unsigned long kHierFlags = 0x201;

// Both ends belong to the range: with min 1 and max 10, the values 1 and 10 pass.
bool InBounds(const GXAdminSetting& row, int32_t value) {
  return value >= row.min && value <= row.max;
}

// Only the presence of the entry matters; its type and value are not looked at.
bool HasScope(IGXValList* in) {
  uint16_t type = 0;
  GXVALUE value{};
  return GXGetValList(in, GXADMIN_SCOPE, &type, &value) == GX_OK;
}

}  // namespace

GXAdminSettings::GXAdminSettings(const char* subPath, std::vector<GXAdminSetting> rows, Options options)
    : m_subPath(subPath ? subPath : ""), m_rows(std::move(rows)), m_options(std::move(options)) {}

namespace {

// Pairs each table row with the live value at the same index. The shorter of the two lists sets
// the end, so surplus rows or values are dropped.
std::vector<GXAdminSetting> Bound(GXSettingTable rows, const std::vector<std::atomic<int32_t>*>& values) {
  std::vector<GXAdminSetting> bound;
  for (size_t i = 0; i < rows.size() && i < values.size(); ++i) {
    const GXSettingRow& row = rows[i];
    // A null value marks a row that is not bound. It is left out of the table, so Find does not
    // know its id and commands for it are refused.
    if (!values[i]) continue;
    bound.push_back({row.adminId, row.name, values[i], static_cast<int32_t>(row.defaultValue),
                     static_cast<int32_t>(row.min), static_cast<int32_t>(row.max), row.floorId, row.special});
  }
  return bound;
}

}  // namespace

// Delegates to the first constructor, taking the path of the first row for the whole table; an
// empty table gets an empty path.
GXAdminSettings::GXAdminSettings(GXSettingTable rows, std::vector<std::atomic<int32_t>*> values, Options options)
    : GXAdminSettings(rows.empty() ? "" : rows.front().path, Bound(rows, values), std::move(options)) {}

const GXAdminSetting* GXAdminSettings::Find(uint16_t id) const {
  // Id 0 stands for "none", so a row with floorId 0 has no floor, and a row with id 0 cannot be
  // addressed by a command.
  if (id == 0) return nullptr;
  for (const GXAdminSetting& row : m_rows)
    if (row.id == id) return &row;
  return nullptr;
}

HRESULT GXAdminSettings::ReadConfigured(const GXAdminSetting& row, IGXContext* context,
                                        int32_t* value) const {
  // The cast through uint32_t keeps a negative default within 32 bits: -1 becomes 4294967295 even
  // where unsigned long has 64 bits.
  unsigned long number = static_cast<uint32_t>(row.defaultValue);
  HRESULT hr = GXGDSCurrentHierGetLong(context, PathOf(row), row.name, &number,
                                       static_cast<uint32_t>(row.defaultValue), 0, kHierFlags);
  // A missing value is no error and yields the default; any other failure is returned with *value
  // left as it was.
  if (hr != GX_OK && hr != GXE_GDS_NOTFOUND) return hr;
  // Numbers are stored as 32-bit words; a negative setting is its two's complement.
  *value = hr == GX_OK ? static_cast<int32_t>(static_cast<uint32_t>(number)) : row.defaultValue;
  return GX_OK;
}

const char* GXAdminSettings::PathOf(const GXAdminSetting& row) const {
  return row.special && !m_options.specialPath.empty() ? m_options.specialPath.c_str() : m_subPath.c_str();
}

// Gives every row a value even without a context: a value that cannot be read or lies out of
// bounds is replaced by the default.
void GXAdminSettings::Load(IGXContext* context) const {
  for (const GXAdminSetting& row : m_rows) {
    int32_t value = row.defaultValue;
    if (!context || ReadConfigured(row, context, &value) != GX_OK || !InBounds(row, value))
      value = row.defaultValue;
    row.value->store(value, std::memory_order_relaxed);
  }
  // Floors need a second pass, since a row's floor may stand later in the table and must be loaded
  // first. A row loaded as 5 whose floor holds 8 ends at 8.
  for (const GXAdminSetting& row : m_rows)
    if (const GXAdminSetting* floor = Find(row.floorId))
      row.value->store(std::max(row.value->load(std::memory_order_relaxed), floor->value->load(std::memory_order_relaxed)),
                       std::memory_order_relaxed);
  // Runs last, so the callback sees values with their floors applied.
  if (m_options.afterLoad) m_options.afterLoad();
}

// A value of 100: a row with a floor ends at least at the floor; the rows
// whose floor this row is are raised to it.
void GXAdminSettings::Store(const GXAdminSetting& row, int32_t value) const {
  // With a floor of 8, a request for 5 stores 8. Rows built on this one are then compared with the
  // raised value, not with the requested one.
  if (const GXAdminSetting* floor = Find(row.floorId)) value = std::max(value, floor->value->load(std::memory_order_relaxed));
  row.value->store(value, std::memory_order_relaxed);
  for (const GXAdminSetting& above : m_rows)
    if (above.floorId != 0 && above.floorId == row.id && above.value->load(std::memory_order_relaxed) < value)
      above.value->store(value, std::memory_order_relaxed);
}

HRESULT GXAdminSettings::Persist(const GXAdminSetting& row, int32_t value, bool scope,
                                 IGXContext* context) const {
  const unsigned long word = static_cast<uint32_t>(value);
  // A row of the special path is written as it is read, so that a reload finds it again.
  if (scope || PathOf(row) != m_subPath.c_str()) return GXGDSCurrentSetLong(context, PathOf(row), row.name, word);
  return GXGDSCurrentEngineSetLong(context, m_subPath.c_str(), row.name, word);
}

// Applies entries one by one, so when one is refused, those before it stay in force.
HRESULT GXAdminSettings::Set(IGXValList* in, IGXContext* context) const {
  const bool scope = HasScope(in);
  uint8_t flag = 0;
  return GXAdminDecodeSet(in, &flag, [&](uint16_t id, int32_t value) -> HRESULT {
    const GXAdminSetting* row = Find(id);
    if (!row || !InBounds(*row, value)) return GXE_NOTAVAILABLE;
    // Flag 0 writes the configuration as well, and does so before the live value changes: if the
    // write fails, the running value is untouched. Any other flag changes the live value only.
    if (flag == 0) {
      HRESULT hr = Persist(*row, value, scope, context);
      if (hr != GX_OK) return hr;
    }
    Store(*row, value);
    return GX_OK;
  });
}

// Flag 0 answers from the configuration, any other flag from the live value. The two can differ,
// since the configured number is returned without the bounds and floors that Load applies.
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
  // With this flag only a reload does anything; without it only set and get do. Each other command
  // returns GX_OK without touching the table.
  if (flags & GXADMIN_FLAG_SPECIFIC) {
    if (command == GXADMIN_CMD_RELOAD) Load(context);
    return GX_OK;
  }
  if (command == GXADMIN_CMD_SET) return Set(in, context);
  if (command == GXADMIN_CMD_GET) return Get(in, context);
  return GX_OK;
}

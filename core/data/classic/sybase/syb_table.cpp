/*
 * Turns each column format the server describes into a description and answers callers' questions
 * from it. AddColumn settles a column's place and name, the GXDSSYBColumnDesc constructor derives
 * the held and the reported format, and the column getters read the result without asking the
 * server again. Lookups by name go through m_byName, which AddColumn fills. The offset for a
 * left-out identity column affects later additions only, so columns must be added in ascending
 * server order.
 */
#include "syb_table.h"

#include <algorithm>
#include <cstring>

#include "gx/object.h"
#include "syb_conn.h"
#include "syb_module.h"
#include "syb_sql_text.h"

// --- GXDSSYBColumnDesc ------------------------------------------------------------

GXDSSYBColumnDesc::GXDSSYBColumnDesc(const CS_DATAFMT& format, unsigned long position, const std::string& name)
    : m_position(position), m_name(name) {
  m_sql.datatype = format.datatype;
  m_sql.maxlength = format.maxlength;
  m_sql.scale = format.scale;
  m_sql.precision = format.precision;
  m_sql.status = format.status;
  // The copies in the formats are cut to the fixed array, leaving room for the terminator; m_name
  // keeps the whole name.
  const size_t n = std::min(name.size(), sizeof m_sql.name - 1);
  for (CS_DATAFMT* f : {&m_sql, &m_c, &m_db}) {
    std::memcpy(f->name, name.data(), n);
    f->name[n] = 0;
    f->namelen = static_cast<CS_INT>(n);
  }
  // Both conversions start from m_sql, so its fields must be set first. Only the held conversion
  // decides whether the type counts as known.
  m_known = SQLFmtToCFmt(m_sql, &m_c) == 0;
  SQLFmtToDBFmt(m_sql, &m_db);
}

void GXDSSYBColumnDesc::GetFormat(CS_DATAFMT* out) const {
  *out = CS_DATAFMT{};
  out->datatype = m_c.datatype;
  out->maxlength = m_c.maxlength;
  out->precision = m_c.precision;
  out->scale = m_c.scale;
  out->format = CS_FMT_UNUSED;
  out->count = 1;
}

unsigned long GXDSSYBColumnDesc::DBSize() const {
  // A negative length becomes 0, since the cast to unsigned would turn -1 into a huge size.
  const CS_INT n = m_db.datatype == static_cast<CS_INT>(GXDT_TEXT) ? m_db.precision : m_db.maxlength;
  return static_cast<unsigned long>(std::max<CS_INT>(n, 0));
}

// --- GXDSSYBColumn -----------------------------------------------------------------

HRESULT GXDSSYBColumn::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXColumn, this}},
                      GX_CFDLL_CODES);
}

unsigned long GXDSSYBColumn::Release() {
  const unsigned long n = m_hold.Down();
  if (n == 0) delete this;
  return n;
}

HRESULT GXDSSYBColumn::GetName(char* buffer, unsigned long size) {
  if (!buffer) return GXE_CF_POINTER;
  GXCopyName(m_desc.Name(), buffer, size);
  return GX_OK;
}

HRESULT GXDSSYBColumn::GetType(unsigned long* out) {
  if (!out) return GXE_CF_POINTER;
  *out = m_desc.DBType();
  // An unknown type is no failure to the caller: the result is GX_OK with kind 0. The log entry
  // needs a table that has a module.
  if (!m_desc.Known() && m_hold.TableOf() && m_hold.TableOf()->Module())
    m_hold.TableOf()->Module()->Log(GXM_SYB_BADTYPE, 2, static_cast<long>(m_desc.SQLType()));
  if (!m_desc.Known()) *out = 0;
  return GX_OK;
}

HRESULT GXDSSYBColumn::GetSize(unsigned long* out) {
  if (!out) return GXE_CF_POINTER;
  *out = m_desc.DBSize();
  return GX_OK;
}

HRESULT GXDSSYBColumn::GetScale(unsigned long* out) {
  if (!out) return GXE_CF_POINTER;
  *out = static_cast<unsigned long>(std::max<CS_INT>(m_desc.DBFormat().scale, 0));
  return GX_OK;
}

HRESULT GXDSSYBColumn::GetPrecision(unsigned long* out) {
  if (!out) return GXE_CF_POINTER;
  *out = static_cast<unsigned long>(std::max<CS_INT>(m_desc.DBFormat().precision, 0));
  return GX_OK;
}

HRESULT GXDSSYBColumn::GetNullsAllowed(char* out) {
  if (!out) return GXE_CF_POINTER;
  *out = m_desc.IsNullable() ? 1 : 0;
  return GX_OK;
}

// --- GXDSSYBTable: life --------------------------------------------------------------

// --- Description -----------------------------------------------------------------------

HRESULT GXDSSYBTable::AddColumn(const CS_DATAFMT& format, unsigned long position) {
  // With an identity column left out at position 2 the offset is -1, so server position 3 lands at
  // place 2; without a name that column is called "2".
  const long place = static_cast<long>(position) + m_identityOffset;
  if (place < 1) return GXE_CF_FAIL;
  const unsigned long p = static_cast<unsigned long>(place);
  // The name may fill its array without a terminator, so the search is bounded. A shorter namelen
  // wins, a negative one is ignored.
  size_t n = strnlen(format.name, sizeof format.name);
  if (format.namelen >= 0 && static_cast<size_t>(format.namelen) < n) n = static_cast<size_t>(format.namelen);
  std::string name(format.name, n);
  if (name.empty()) name = std::to_string(p);
  auto* column = new (std::nothrow) GXDSSYBColumn(GXDSSYBColumnDesc(format, p, name), this);
  if (!column) {
    if (m_module) m_module->Log(GXM_SYB_NOCOLUMNMEMORY, 2);
    return GXE_NOTAVAILABLE;
  }
  // Placed before its name is registered, so a duplicate name still leaves the column in the
  // table; emplace keeps the first column's entry.
  PlaceColumn(p, column);
  if (!m_byName.emplace(name, p).second) {
    if (m_module) m_module->Log(GXM_SYB_DUPLICATE, 2, name);
    return GXE_CF_FAIL;
  }
  return GX_OK;
}

HRESULT GXDSSYBTable::AddColumnWithoutIdentity(const CS_DATAFMT& format, unsigned long position) {
  if (format.status & GX_SYB_IDENTITY) {
    --m_identityOffset;
    // This is the server's position, not a place in the table.
    m_identityPosition = position;
    return GX_OK;
  }
  return AddColumn(format, position);
}

// A position without a column also gives -1, but unlogged.
int GXDSSYBTable::ColumnCType(unsigned long position) {
  const GXDSSYBColumn* c = Column(position);
  if (!c) return -1;
  if (!c->Desc().Known()) {
    if (m_module) m_module->Log(GXM_SYB_NOCTYPE, 2, static_cast<long>(c->Desc().SQLType()));
    return -1;
  }
  return c->Desc().CType();
}

// On failure the caller's output stays untouched.
HRESULT GXDSSYBTable::GetColumnOrdinal(const char* name, unsigned long* out) {
  if (!name || !*name || !out) return GXE_POINTER;
  auto it = m_byName.find(name);
  if (it == m_byName.end()) return GXE_CF_FAIL;
  *out = it->second;
  return GX_OK;
}

HRESULT GXDSSYBTable::ColumnDBType(unsigned long ordinal, unsigned long* type) const {
  const GXDSSYBColumn* c = Column(ordinal);
  if (!c) return GXE_CF_FAIL;
  *type = c->Desc().DBType();
  return GX_OK;
}


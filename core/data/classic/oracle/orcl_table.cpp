/*
 * Keeps the column list of a table and answers questions about it. AddColumn files a described
 * column by position and by upper-cased name, and GetColumnOrdinal upper-cases its argument in the
 * same way, so the two must change together. The column getters work out their answers from the
 * stored description on each call. The row writes pick their binds by the value kind that DBType
 * derives.
 */
#include "orcl_table.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "gx/object.h"
#include "orcl_conn.h"
#include "orcl_module.h"
#include "orcl_values.h"

namespace {

std::string Upper(const char* text) {
  std::string out(text);
  // toupper is defined only for values of an unsigned char, so bytes above 127 need the cast.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool IsText(int16_t type) { return type == 1 || type == 5 || type == 9; }

}  // namespace

// --- GXDSORCLColumn ---------------------------------------------------------------

HRESULT GXDSORCLColumn::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXColumn, this}},
                      GX_CFDLL_CODES);
}

unsigned long GXDSORCLColumn::Release() {
  const unsigned long n = m_hold.Down();
  if (n == 0) delete this;
  return n;
}

HRESULT GXDSORCLColumn::GetName(char* buffer, unsigned long size) {
  if (!buffer) return GXE_CF_POINTER;
  GXCopyName(m_desc.name, buffer, size);
  return GX_OK;
}

unsigned long GXDSORCLColumn::DBType() const {
  const unsigned long type = orcl::SQLTypeToDBType(m_desc.type);
  // NUMBER(10,0) becomes an integer while NUMBER(10,2) stays a double; MakeBind then accepts
  // different value widths for the two.
  if (type == GXDT_DOUBLE && m_desc.scale == 0 && m_desc.precision <= 38) return GXDT_INT;
  return type;
}

HRESULT GXDSORCLColumn::GetType(unsigned long* out) {
  if (!out) return GXE_CF_POINTER;
  *out = DBType();
  if (*out == GXDT_NONE && m_hold.TableOf() && m_hold.TableOf()->Module())
    m_hold.TableOf()->Module()->Log(GXM_ORCL_BADTYPE, 2, static_cast<long>(m_desc.type));
  return GX_OK;
}

HRESULT GXDSORCLColumn::GetSize(unsigned long* out) {
  if (!out) return GXE_CF_POINTER;
  // A text described with size 21 answers 20. The test for 0 keeps the unsigned subtraction from
  // wrapping round.
  if (IsText(m_desc.type)) *out = m_desc.size ? m_desc.size - 1 : 0;
  else if (m_desc.type == 12) *out = 16;
  else *out = m_desc.size;
  return GX_OK;
}

// A negative scale is answered as 0, since the result is unsigned.
HRESULT GXDSORCLColumn::GetScale(unsigned long* out) {
  if (!out) return GXE_CF_POINTER;
  *out = static_cast<unsigned long>(std::max(m_desc.scale, 0l));
  return GX_OK;
}

HRESULT GXDSORCLColumn::GetPrecision(unsigned long* out) {
  if (!out) return GXE_CF_POINTER;
  if (IsText(m_desc.type)) *out = m_desc.size ? m_desc.size - 1 : 0;
  else if (m_desc.type == 12) *out = 19;
  else if (m_desc.type == 23 && m_desc.size == 1) *out = 1;
  else *out = m_desc.precision;
  return GX_OK;
}

HRESULT GXDSORCLColumn::GetNullsAllowed(char* out) {
  if (!out) return GXE_CF_POINTER;
  *out = m_desc.nullsAllowed > 0 ? 1 : 0;
  return GX_OK;
}

// --- GXDSORCLTable: life ------------------------------------------------------------

// --- Description -------------------------------------------------------------------

HRESULT GXDSORCLTable::AddColumn(GXDSORCLColumnDesc desc) {
  if (desc.position == 0) return GXE_CF_FAIL;
  // Key and position are taken before desc is moved into the column.
  std::string key = Upper(desc.name.c_str());
  const unsigned long position = desc.position;
  auto* column = new (std::nothrow) GXDSORCLColumn(std::move(desc), this);
  if (!column) {
    if (m_module) m_module->Log(GXM_ORCL_NOCOLUMNMEMORY, 2);
    return GXE_NOTAVAILABLE;
  }
  PlaceColumn(position, column);
  // The column is already placed here, so a duplicate fails without being removed: with ID at 1
  // and id at 3, the name keeps answering 1.
  if (!m_byName.emplace(std::move(key), position).second) {
    if (m_module) m_module->Log(GXM_ORCL_DUPLICATE, 2, column->Desc().name);
    return GXE_CF_FAIL;
  }
  return GX_OK;
}

int GXDSORCLTable::ColumnCType(unsigned long position) {
  const GXDSORCLColumn* c = Column(position);
  if (!c) return 0;
  const int type = orcl::SQLTypeToSQLCType(c->Desc().type);
  if (type == 0 && m_module) m_module->Log(GXM_ORCL_NOCTYPE, 2, static_cast<long>(c->Desc().type));
  return type;
}

unsigned long GXDSORCLTable::ColumnSize(unsigned long position) const {
  const GXDSORCLColumn* c = Column(position);
  return c ? c->Desc().size : 0;
}

HRESULT GXDSORCLTable::GetColumnOrdinal(const char* name, unsigned long* out) {
  if (!name || !out) return GXE_POINTER;
  auto it = m_byName.find(Upper(name));
  if (it == m_byName.end()) return GXE_CF_FAIL;
  *out = it->second;
  return GX_OK;
}


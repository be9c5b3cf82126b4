// The connection's catalogue and trigger operations. Owner names and
// patterns reach sysobjects and sysusers as bound values of a dynamic
// statement, never pasted; names that stand in a statement as identifiers
// (the table and the trigger) are checked first. Trigger clauses and bodies
// are the trigger's own SQL, passed on as given.
#include <atomic>
#include <cstring>

#include "driver_kit/query_text.h"
#include "gx/value.h"
#include "syb_cda.h"
#include "syb_conn.h"
#include "syb_module.h"
#include "syb_table.h"

using gxsyb::GXCda;

namespace {

constexpr HRESULT GXE_SYB_ARG = 0x80240002;
constexpr HRESULT GXE_SYB_REFUSED = 0x80240011;
constexpr uint32_t GXM_SYB_NOLIST = 0x80310043;
constexpr CS_INT kNameBytes = 256;  // a catalogue name fetched

bool Empty(const char* text) { return !text || !*text; }

// Cuts a refused name to 64 bytes for the log; the text must not be null.
std::string Shown(const char* text) { return std::string(text, strnlen(text, 64)); }

}  // namespace

void GXDSSYBConn::BadName(const char* text) { m_module->Log(GXM_SYB_RECORD, 2, "not a name: " + Shown(text)); }

// Runs a statement whose rows nobody reads. A failure is logged here under the caller's context,
// so callers just pass the result on.
HRESULT GXDSSYBConn::RunStatement(const std::string& sql, const char* context) {
  GXCda cda(m_handle, this);
  if (!cda.Valid()) return GXE_OUTOFMEMORY;
  const HRESULT hr = cda.executeDirect(sql.c_str());
  if (hr != GX_OK) DSSYBLogError(m_module, m_handle, context, Error());
  return hr;
}

HRESULT GXDSSYBConn::CreateTrigger(const char* table, const char* name, const char* rowClause,
                                   const char* eventClause, const char* body) {
  // Both names are pasted into the statement as identifiers, so this check has to come before any
  // text is built.
  if (HRESULT hr = CheckTriggerNames(table, name); hr != GX_OK) return hr;
  std::string sql = std::string("CREATE TRIGGER ") + name + " ON " + table;
  if (!Empty(eventClause)) sql += std::string(" ") + eventClause;
  // The row clause follows AS and so belongs to the trigger's body, while the event clause stands
  // in its head. Name t1, table orders, event "FOR INSERT" and body "SELECT 1" give "CREATE
  // TRIGGER t1 ON orders FOR INSERT AS  SELECT 1".
  sql += " AS ";
  if (!Empty(rowClause)) sql += std::string(" ") + rowClause;
  if (body) sql += std::string(" ") + body;
  return RunStatement(sql, "GXDSSYBConn::CreateTrigger ");
}

// The table is checked but does not appear in the statement, which drops the trigger by its name
// alone.
HRESULT GXDSSYBConn::DropTrigger(const char* table, const char* name) {
  if (HRESULT hr = CheckTriggerNames(table, name); hr != GX_OK) return hr;
  return RunStatement(std::string("DROP TRIGGER ") + name, "GXDSSYBConn::Drop trigger ");
}

// Neither of these two calls reaches the server or looks at its names: enabling reports success
// and disabling reports that it is not available.
HRESULT GXDSSYBConn::EnableTrigger(const char*, const char*) { return GX_OK; }
HRESULT GXDSSYBConn::DisableTrigger(const char*, const char*) { return GXE_NOTAVAILABLE; }

// Prepares the statement, binds the values to its "?" marks in order and hands column 1 of each
// row to the callback. Any failure comes back as GXE_SYB_REFUSED, but rows delivered before it
// stay with the callback, so a caller must discard them itself.
HRESULT GXDSSYBConn::CatalogueRows(const std::string& sql, std::initializer_list<const char*> values,
                                   const std::function<void(const char*)>& row) {
  // A statement id no other statement of the process has.
  static std::atomic<unsigned> catalogueStatements{0};
  // The counter is shared by all connections, hence atomic. Relaxed order is enough, since only
  // the uniqueness of the number matters.
  const std::string id = "gxcat" + std::to_string(catalogueStatements.fetch_add(1, std::memory_order_relaxed));
  GXCda cda(m_handle, this);
  if (!cda.Valid() || cda.prepare(sql.c_str(), id.c_str()) != GX_OK) return GXE_SYB_REFUSED;
  // Opens the execution that the parameters attach to, so it has to precede ct_param, and
  // execute() may follow only when all values are in place.
  HRESULT hr = cda.prepareExec(id.c_str());
  for (const char* value : values) {
    if (hr != GX_OK) break;
    CS_DATAFMT format{};
    format.datatype = CS_CHAR_TYPE;
    format.maxlength = static_cast<CS_INT>(strlen(value));
    format.status = CS_INPUTVALUE;
    if (ct_param(cda.Command(), &format, const_cast<char*>(value), format.maxlength, 0) != CS_SUCCEED)
      hr = GXE_NOTAVAILABLE;
  }
  if (hr == GX_OK) hr = cda.execute();
  CS_DATAFMT format{};
  // A statement that opens no row result is refused even when each call succeeded, because there
  // would be no column to bind.
  if (hr == GX_OK && (cda.state() != GXCda::kRows || cda.describe(1, &format) != GX_OK)) hr = GXE_SYB_REFUSED;
  char name[kNameBytes] = {};
  CS_INT length = 0;
  CS_SMALLINT indicator = 0;
  if (hr == GX_OK) {
    // The description just read is reused with these fields replaced, so that the column arrives
    // as terminated text within the buffer.
    format.datatype = CS_CHAR_TYPE;
    format.format = CS_FMT_NULLTERM;
    format.maxlength = kNameBytes;
    format.count = 1;
    if (cda.bind(1, &format, name, &length, &indicator) != GX_OK) hr = GXE_SYB_REFUSED;
  }
  CS_INT rows = 0;
  while (hr == GX_OK) {
    const HRESULT fetched = cda.fetch(&rows);
    if (fetched == GX_SYB_NO_DATA) break;
    if (fetched != GX_OK) {
      hr = GXE_SYB_REFUSED;
      break;
    }
    // An indicator of -1 means null and is passed on as empty text. The buffer is overwritten by
    // the next fetch, so a callback must copy what it wants to keep.
    row(indicator == -1 ? "" : name);
  }
  // Reached after success and failure alike. Pending results go first, because the connection
  // cannot send the release of the statement while they are open.
  cda.cleanupResults();
  cda.cleanupStmt(id.c_str());
  return hr == GX_OK ? GX_OK : GXE_SYB_REFUSED;
}

HRESULT GXDSSYBConn::GetTables(const char*, const char* owner, const char* pattern, IGXValList** out) {
  if (!out) return GXE_SYB_ARG;
  *out = nullptr;
  // The list stays in this pointer until the query has succeeded, so a failure releases a
  // half-filled list and leaves *out null.
  auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  if (!list) {
    m_module->Log(GXM_SYB_NOLIST, 4);
    return GXE_SYB_REFUSED;
  }
  // Null and empty text both mean no filter. The first parameter is not used.
  const bool byOwner = !Empty(owner), byPattern = !Empty(pattern);
  // sysusers is joined only to filter by owner. The owner's "?" comes before the pattern's, and
  // the values below must keep that order.
  std::string sql = byOwner ? "select sysobjects.name from sysobjects, sysusers where sysusers.uid=sysobjects.uid and "
                              "( type = 'V' or type = 'U' or type = 'S' ) and sysusers.name like ?"
                            : "select name from sysobjects where ( type = 'V' or type = 'U' or type = 'S' )";
  if (byPattern) sql += " and sysobjects.name like ?";
  int n = 0;
  // Names are keyed "1", "2" and so on in the order the server returns them.
  auto add = [&](const char* name) { GXSetValListString(list.get(), std::to_string(++n).c_str(), name); };
  HRESULT hr;
  // Each branch must pass as many values as the text has "?" marks: owner "dbo" with pattern
  // "ord%" binds two, no filter binds none.
  if (byOwner && byPattern) hr = CatalogueRows(sql, {owner, pattern}, add);
  else if (byOwner) hr = CatalogueRows(sql, {owner}, add);
  else if (byPattern) hr = CatalogueRows(sql, {pattern}, add);
  else hr = CatalogueRows(sql, {}, add);
  if (hr != GX_OK) return GXE_SYB_REFUSED;
  *out = list.detach();
  return GX_OK;
}

HRESULT GXDSSYBConn::GetTable(const char* name, IGXTable** out) {
  if (!out) return GXE_SYB_ARG;
  *out = nullptr;
  auto table = GXPtr<GXDSSYBTable>::Adopt(new (std::nothrow) GXDSSYBTable(nullptr, m_module, true));
  if (!table) {
    m_module->Log(GXM_SYB_NOTABLE, 4);
    return GXE_SYB_REFUSED;
  }
  // Without a name the caller gets an empty table object and the server is not asked.
  if (!name) {
    *out = table.detach();
    return GX_OK;
  }
  // The name stands in the describing statement: only a name is taken.
  if (!GXIsIdentifier(name)) {
    m_module->Log(GXM_SYB_RECORD, 2, "not a name: " + Shown(name));
    return GXE_SYB_ARG;
  }
  // The kind, from sysobjects by the exact short name (after the owner).
  const char* dot = std::strrchr(name, '.');
  // "dbo.orders" is looked up as "orders", while the describing query below uses the name in full.
  const std::string shortName = dot ? dot + 1 : name;
  std::string type;
  bool found = false;
  // One name can exist under several owners; the first row decides the type and later rows are
  // ignored. No row at all is a refusal.
  if (CatalogueRows("select type from sysobjects where name = ?", {shortName.c_str()}, [&](const char* value) {
        if (!found) type = value;
        found = true;
      }) != GX_OK ||
      !found)
    return GXE_SYB_REFUSED;
  // The type column is padded to two characters, so only its first letter is compared. User and
  // system tables give 1, views 2 and anything else 0.
  const char kind = type.empty() ? 0 : type[0];
  const unsigned long tableType = kind == 'U' || kind == 'S' ? 1 : kind == 'V' ? 2 : 0;

  // The columns, as a query of no rows describes them.
  GXCda cda(m_handle, this);
  if (!cda.Valid()) return GXE_SYB_REFUSED;
  const std::string sql = std::string("select * from ") + name + " where 0 > 1";
  if (cda.executeDirect(sql.c_str()) != GX_OK) return GXE_SYB_REFUSED;
  CS_INT count = 0;
  if (cda.getNumColumns(&count) != GX_OK || count == 0) return GXE_SYB_REFUSED;
  // Client-Library numbers columns from 1, and the table is given the same number.
  for (CS_INT column = 1; column <= count; ++column) {
    CS_DATAFMT format{};
    if (cda.describe(column, &format) != GX_OK) break;
    table->AddColumnWithoutIdentity(format, static_cast<unsigned long>(column));
  }
  table->SetTableName(name);
  table->SetTableType(tableType);
  *out = table.detach();
  return GX_OK;
}

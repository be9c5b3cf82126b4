// The connection's answers from the data dictionary (GetTable, GetTables,
// GetTriggerInfo) and its trigger DDL. Every value a caller gives reaches a
// dictionary query as a bound value (":1", ":2"); names that stand in a
// statement as identifiers are checked first.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "driver_kit/query_text.h"
#include "gx/value.h"
#include "orcl_conn.h"
#include "orcl_cursor.h"
#include "orcl_module.h"
#include "orcl_table.h"
#include "orcl_values.h"

namespace {

// Answers catalog questions by running dictionary queries through a GXOrclCursor, in the fixed
// order open, parse, bind, define, execute, fetch. A step that fails is logged under its own
// context text and ends the call with an error code. GetTable joins two sources, the dictionary
// for the kind of object and an empty select for its columns. The trigger calls check their names
// first; switching and dropping then ask GetTriggerInfo which table the trigger belongs to before
// RunDdl changes anything.
constexpr int32_t kNameBytes = 256;  // a dictionary name fetched

std::string Upper(std::string text) {
  // The cast to unsigned char matters: toupper is undefined for negative values, which bytes above
  // 127 are where char is signed.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool Empty(const char* text) { return !text || !*text; }

// Binds a text to ":n" of the cursor; the text must outlive the execution.
int BindText(cda_def* cursor, int32_t n, const std::string& text) {
  // The length is passed explicitly, so no terminator is needed. Callers bind named strings that
  // stay in scope until after oexec; a temporary would be gone by then.
  return obndrn(cursor, n, const_cast<char*>(text.data()), static_cast<int32_t>(text.size()), GXOCI_VARCHAR2, 0,
                nullptr, nullptr, 0, 0);
}

// A name as the log shows it: at most 128 bytes of it.
std::string Shown(const char* name) {
  // Looking at 129 bytes is enough to tell whether the name is too long: 128 bytes are shown
  // whole, 129 or more become the first 128 and "...". The name must not be null.
  const size_t n = strnlen(name, 129);
  return n > 128 ? std::string(name, 128) + "..." : std::string(name, n);
}

// The object's name and owner of "name", "owner.name" or "catalog.owner.name".
void SplitName(const std::string& name, std::string* owner, std::string* object) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) {
    // An empty owner tells the caller that none was given.
    owner->clear();
    *object = name;
    return;
  }
  *object = name.substr(dot + 1);
  // For "CAT.HR.EMP" the last dot is at 6 and the one before at 3, so the object is "EMP" and the
  // owner the 2 characters from 4, "HR"; the catalog is dropped. For "HR.EMP" there is no earlier
  // dot and the owner starts at 0.
  const size_t before = name.rfind('.', dot - 1);
  *owner = name.substr(before == std::string::npos ? 0 : before + 1, dot - (before == std::string::npos ? 0 : before + 1));
}

}  // namespace

// --- Tables ---------------------------------------------------------------------------

HRESULT GXDSORCLConn::GetTable(const char* name, IGXTable** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  // With nothrow a failed allocation gives null, which is logged and returned as a code instead of
  // leaving as an exception. Until detach the pointer owns the table, so every early return frees
  // it.
  auto table = GXPtr<GXDSORCLTable>::Adopt(new (std::nothrow) GXDSORCLTable(nullptr, m_module, true));
  if (!table) {
    m_module->Log(GXM_ORCL_NOTABLE, 4);
    return GXE_CF_FAIL;
  }
  // Without a name the caller gets an empty table object, and the database is not asked.
  if (!name) {
    *out = table.detach();
    return GX_OK;
  }
  // This check must stay ahead of the column query below, which puts the name into its text
  // because an identifier cannot be bound.
  if (!GXIsIdentifier(name)) {
    m_module->Log(GXM_ORCL_BADNAME, 2, Shown(name));
    return GXE_POINTER;
  }
  std::string owner, object;
  // The upper-case copy serves the dictionary comparison only; the column query and the table
  // object use the name as given.
  SplitName(Upper(name), &owner, &object);

  // The kind: TABLE 1, VIEW 2, anything else (or no row) 0.
  unsigned long kind = 0;
  {
    // The inner block ends this cursor's life before the second one is opened.
    GXOrclCursor cursor(this);
    cursor.CloseWith("GetTable oclose() (3)");
    if (HRESULT hr = cursor.Open("GetTable alloc cda (1)", "GetTable oopen() (1)"); hr != GX_OK) return GXE_CF_FAIL;
    // Without an owner the object is looked for under all owners the user can see. Marker :2
    // exists only with an owner, and the bind below follows the same condition.
    const std::string sql = owner.empty()
                                ? "select object_type from all_objects where UPPER(object_name) = :1"
                                : "select object_type from all_objects where UPPER(object_name) = :1 and UPPER(owner) = :2";
    char type[kNameBytes] = "";
    uint16_t typeLength = 0;
    int16_t typeNull = 0;
    if (cursor.Parse("GetTable oparse", sql.c_str(), 0, "GetTable oparse() (1)", GXOCI_NO_TABLE) != GX_OK)
      return GXE_CF_FAIL;
    if (BindText(cursor.get(), 1, object) != 0 || (!owner.empty() && BindText(cursor.get(), 2, owner) != 0)) {
      cursor.Failed("GetTable obndrn()");
      return GXE_CF_FAIL;
    }
    // One byte of the buffer is held back for the terminator, which is written after the fetch
    // from the returned length.
    if (odefin(cursor.get(), 1, type, sizeof type - 1, GXOCI_VARCHAR2, 0, &typeNull, nullptr, 0, 0, &typeLength,
               nullptr) != 0) {
      cursor.Failed("GetTable odefin()");
      return GXE_CF_FAIL;
    }
    if (oexec(cursor.get()) != 0) {
      cursor.Failed("GetTable oexec()");
      return GXE_CF_FAIL;
    }
    // The return value is passed over on purpose: the cursor's code separates "no row", which is a
    // normal answer, from a real error.
    ofetch(cursor.get());
    if (cursor.Code() != 0 && cursor.Code() != GXOCI_NO_DATA) {
      cursor.Failed("GetTable ofetch()");
      return GXE_CF_FAIL;
    }
    if (cursor.Code() == 0) {
      type[std::min<size_t>(typeLength, sizeof type - 1)] = 0;
      // Only the first row counts. A SYNONYM, for example, gives 0, the same as no row at all.
      kind = std::strcmp(type, "TABLE") == 0 ? 1 : std::strcmp(type, "VIEW") == 0 ? 2 : 0;
    }
  }

  // The columns, as a query of no rows describes them.
  GXOrclCursor cursor(this);
  cursor.CloseWith("GetTable oclose() (3)");
  if (HRESULT hr = cursor.Open("GetTable alloc cda (2)", "GetTable oopen() (2)"); hr != GX_OK) return GXE_CF_FAIL;
  // The condition is never true, so no rows are wanted; parsing the statement is enough for its
  // columns to be described.
  const std::string sql = std::string("select * from ") + name + " where 0>1";
  if (cursor.Parse("GetTable oparse", sql.c_str(), 0, "GetTable oparse() (2)", GXOCI_NO_TABLE) != GX_OK)
    return GXE_CF_FAIL;
  // The number of columns is not known beforehand, so positions are tried from 1 until one is
  // outside the select list. With three columns, 1 to 3 are added and 4 ends the loop; any other
  // error fails the call.
  for (int32_t position = 1;; ++position) {
    GXORCLColumnDesc d;
    if (DSORCLDescribeColumn(cursor.get(), position, &d) != GX_OK) {
      if (cursor.Code() == GXOCI_NOT_IN_SELECT) break;
      char context[64];
      std::snprintf(context, sizeof context, "GetTable odescr(): Column %d", position);
      cursor.Failed(context);
      return GXE_CF_FAIL;
    }
    GXDSORCLColumnDesc desc;
    desc.position = static_cast<unsigned long>(position);
    desc.type = d.type;
    // Negative sizes and precisions become 0, as a cast of -1 to unsigned long would give a huge
    // number. The scale stays signed because Oracle allows negative scales, as in NUMBER(5,-2).
    desc.size = static_cast<unsigned long>(std::max(d.size, 0));
    desc.name = d.name;
    desc.precision = static_cast<unsigned long>(std::max<int16_t>(d.precision, 0));
    desc.scale = d.scale;
    desc.nullsAllowed = d.nullable;
    // Only GXE_NOTAVAILABLE stops the call; after any other answer the loop goes on to the next
    // column.
    if (HRESULT hr = table->AddColumn(std::move(desc)); hr == GXE_NOTAVAILABLE) return GXE_CF_FAIL;
  }
  cursor.Close("GetTable oclose() (2)");
  table->SetTableName(name);
  table->SetTableType(kind);
  *out = table.detach();
  return GX_OK;
}

// The first argument is ignored. A null or empty owner or pattern means no restriction, and no
// matching table is a success with an empty list.
HRESULT GXDSORCLConn::GetTables(const char*, const char* owner, const char* pattern, IGXValList** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  if (!list) {
    m_module->Log(GXM_ORCL_NOTABLELIST, 4);
    return GXE_OUTOFMEMORY;
  }
  GXOrclCursor cursor(this);
  cursor.CloseWith("GetTables oclose() (2)");
  if (HRESULT hr = cursor.Open("GetTables alloc cda", "GetTables oopen()"); hr != GX_OK) return GXE_CF_FAIL;
  // Upper-case copies of the owner and the name pattern; their wildcards pass.
  const std::string ownerText = Empty(owner) ? "" : Upper(owner);
  const std::string patternText = Empty(pattern) ? "" : Upper(pattern);
  std::string sql = "select table_name from all_tables";
  // Markers are numbered as the conditions are added: with both, the owner is :1 and the pattern
  // :2; with the pattern alone, the pattern is :1.
  int32_t marker = 0;
  if (!ownerText.empty()) sql += " where owner like :" + std::to_string(++marker);
  if (!patternText.empty()) {
    sql += marker ? " and" : " where";
    sql += " table_name like :" + std::to_string(++marker);
  }
  if (cursor.Parse("GetTables oparse", sql.c_str(), 1, "GetTables oparse()") != GX_OK) return GXE_CF_FAIL;
  // Counting starts again, and the binds test the same conditions in the same order as the text
  // above, so the numbers agree. A change to one must be made in the other.
  marker = 0;
  if ((!ownerText.empty() && BindText(cursor.get(), ++marker, ownerText) != 0) ||
      (!patternText.empty() && BindText(cursor.get(), ++marker, patternText) != 0)) {
    cursor.Failed("GetTables obndrn()");
    return GXE_CF_FAIL;
  }
  char name[kNameBytes] = "";
  uint16_t length = 0;
  int16_t isNull = 0;
  if (odefin(cursor.get(), 1, name, sizeof name - 1, GXOCI_VARCHAR2, 0, &isNull, nullptr, 0, 0, &length, nullptr) != 0) {
    cursor.Failed("GetTables odefin()");
    return GXE_CF_FAIL;
  }
  if (oexec(cursor.get()) != 0) {
    cursor.Failed("GetTables oexec()");
    return GXE_CF_FAIL;
  }
  for (int n = 1;; ++n) {
    ofetch(cursor.get());
    if (cursor.Code() == GXOCI_NO_DATA) break;
    // An error in the middle of the rows discards the names read so far, as the list is handed
    // over only at the end.
    if (cursor.Code() != 0) {
      cursor.Failed("GetTables ofetch()");
      return GXE_CF_FAIL;
    }
    name[std::min<size_t>(length, sizeof name - 1)] = 0;
    // The names are stored under the keys "1", "2", "3" and so on, in the order fetched; the query
    // asks for no particular order.
    GXSetValListString(list.get(), std::to_string(n).c_str(), name);
  }
  cursor.Close("GetTables oclose() (1)");
  *out = list.detach();
  return GX_OK;
}

// --- Triggers ------------------------------------------------------------------------------

void GXDSORCLConn::BadName(const char* text) { m_module->Log(GXM_ORCL_BADNAME, 2, Shown(text)); }

HRESULT GXDSORCLConn::RunDdl(const char* operation, const std::string& sql) {
  const std::string op(operation);
  // A named string declared before the cursor, so it is destroyed after it and its text stays
  // valid for as long as the cursor lives.
  const std::string closeContext = op + " oclose()";
  GXOrclCursor cursor(this);
  cursor.CloseWith(closeContext.c_str());
  // Lack of memory is passed on as it is; other failures to open become GXE_NOTAVAILABLE.
  if (HRESULT hr = cursor.Open((op + " alloc cda").c_str(), (op + " oopen()").c_str()); hr != GX_OK)
    return hr == GXE_OUTOFMEMORY ? hr : GXE_NOTAVAILABLE;
  if (cursor.Parse((op + " oparse").c_str(), sql.c_str(), 1, (op + " oparse()").c_str()) != GX_OK)
    return GXE_NOTAVAILABLE;
  if (oexec(cursor.get()) != 0) return cursor.Failed((op + " oexec()").c_str());
  return GX_OK;
}

HRESULT GXDSORCLConn::CreateTrigger(const char* table, const char* name, const char* rowClause,
                                    const char* eventClause, const char* body) {
  if (HRESULT hr = CheckTriggerNames(table, name); hr != GX_OK) return hr;
  // The clauses and the body are the trigger's own SQL, passed on as given.
  std::string sql = std::string("CREATE TRIGGER ") + name;
  // The pieces follow Oracle's order, for example "CREATE TRIGGER t BEFORE INSERT ON emp FOR EACH
  // ROW" and then the body. Empty clauses are left out together with their space.
  if (!Empty(eventClause)) sql += std::string(" ") + eventClause;
  sql += std::string(" ON ") + table;
  if (!Empty(rowClause)) sql += std::string(" ") + rowClause;
  if (body) sql += std::string(" ") + body;
  return RunDdl("CreateTrigger", sql);
}

HRESULT GXDSORCLConn::GetTriggerInfo(const char* trigger, char* table, unsigned long tableSize, char* status,
                                     unsigned long statusSize) {
  // Zero sizes are refused because the code below subtracts 1 from each, which would wrap around
  // for an unsigned 0.
  if (!trigger || !table || !status || tableSize == 0 || statusSize == 0) return GXE_POINTER;
  // No returned length is asked for, so these zeros are what terminates the fetched text.
  std::memset(table, 0, tableSize);
  std::memset(status, 0, statusSize);
  GXOrclCursor cursor(this);
  cursor.CloseWith("GetTriggerInfo oclose() (3)");
  if (cursor.Open("GetTriggerInfo alloc cda (1)", "GetTriggerInfo oopen() (1)") != GX_OK) return GXE_CF_FAIL;
  const std::string name = Upper(trigger);
  if (cursor.Parse("GetTriggerInfo oparse",
                   "select table_name, status from all_triggers where UPPER(trigger_name) = :1", 0,
                   "GetTriggerInfo oparse() (1)", GXOCI_NO_TABLE) != GX_OK)
    return GXE_CF_FAIL;
  if (BindText(cursor.get(), 1, name) != 0) {
    cursor.Failed("GetTriggerInfo obndrn()");
    return GXE_CF_FAIL;
  }
  // Each buffer keeps its last byte for the terminator.
  if (odefin(cursor.get(), 1, table, static_cast<int32_t>(tableSize - 1), GXOCI_VARCHAR2, 0, nullptr, nullptr, 0, 0,
             nullptr, nullptr) != 0 ||
      odefin(cursor.get(), 2, status, static_cast<int32_t>(statusSize - 1), GXOCI_VARCHAR2, 0, nullptr, nullptr, 0, 0,
             nullptr, nullptr) != 0) {
    cursor.Failed("GetTriggerInfo odefin()");
    return GXE_CF_FAIL;
  }
  if (oexec(cursor.get()) != 0) {
    cursor.Failed("GetTriggerInfo oexec()");
    return GXE_CF_FAIL;
  }
  ofetch(cursor.get());
  const uint16_t code = cursor.Code();
  // A truncated or null column is accepted: a long name arrives cut to tableSize - 1 bytes.
  if (code != 0 && code != GXOCI_NO_DATA && code != GXOCI_TRUNCATED && code != GXOCI_NULL_VALUE) {
    cursor.Failed("GetTriggerInfo ofetch()");
    std::memset(table, 0, tableSize);
    std::memset(status, 0, statusSize);
    return GXE_CF_FAIL;
  }
  // An unknown trigger is not an error here: the call succeeds with both texts empty, and callers
  // recognise it by the empty table name.
  if (code == GXOCI_NO_DATA) {
    std::memset(table, 0, tableSize);
    std::memset(status, 0, statusSize);
  }
  return GX_OK;
}

HRESULT GXDSORCLConn::SwitchTriggers(const char* table, const char* name, bool enable) {
  if (HRESULT hr = CheckTriggerNames(table, name); hr != GX_OK) return hr;
  // Despite its name, owner receives the name of the trigger's table, not a schema.
  char owner[kNameBytes], status[16];
  if (GetTriggerInfo(name, owner, sizeof owner, status, sizeof status) != GX_OK) return GXE_NOTAVAILABLE;
  std::string schema, object;
  // The dictionary gives the table name without its schema, so "hr.emp" is reduced to "EMP" for
  // the comparison; the schema itself is not compared.
  SplitName(Upper(table), &schema, &object);
  if (Upper(owner) != object) return GXE_NOTAVAILABLE;  // no such trigger, or another table's
  // Only the named trigger's status decides. If it is already as wanted, no DDL runs and the
  // table's other triggers stay as they are.
  if (std::strcmp(status, enable ? "ENABLED" : "DISABLED") == 0) return GX_OK;
  // Every trigger of the table is switched, not only the one named.
  return RunDdl(enable ? "EnableTrigger" : "DisableTrigger",
                std::string("ALTER TABLE ") + table + (enable ? " ENABLE ALL TRIGGERS" : " DISABLE ALL TRIGGERS"));
}

HRESULT GXDSORCLConn::EnableTrigger(const char* table, const char* name) { return SwitchTriggers(table, name, true); }
HRESULT GXDSORCLConn::DisableTrigger(const char* table, const char* name) { return SwitchTriggers(table, name, false); }

HRESULT GXDSORCLConn::DropTrigger(const char* table, const char* name) {
  if (HRESULT hr = CheckTriggerNames(table, name); hr != GX_OK) return hr;
  char owner[kNameBytes], status[16];
  if (GetTriggerInfo(name, owner, sizeof owner, status, sizeof status) != GX_OK) return GXE_NOTAVAILABLE;
  std::string schema, object;
  SplitName(Upper(table), &schema, &object);
  // Keeps a trigger from being dropped under the wrong table's name. An unknown trigger fails here
  // too, since its table name is empty.
  if (Upper(owner) != object) return GXE_NOTAVAILABLE;
  return RunDdl("DropTrigger", std::string("DROP TRIGGER ") + name);
}

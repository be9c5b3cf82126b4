/*
 * Turns a row of values into a parameterised INSERT or UPDATE, deletes by condition, and builds
 * table objects from the ODBC catalogue. For an insert or update, TakeColumns walks the row while
 * Binder converts the values, WriteStatement makes the matching text, and Run hands both to the
 * connection. Binder's parameters point into the row and into Binder itself, so both must outlive
 * the execution. Execution errors are copied to the table's error object, and writes made through
 * GXDSODBCTableOps copy them on to its own.
 */
#include "odbc_table.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

#include "driver_kit/date_parser.h"
#include "odbc_module.h"
#include "odbc_result_set.h"
#include "odbc_text.h"

namespace {

constexpr HRESULT GXE_ODBC_NOERROROBJECT = 0x80240001;

// Makes the key used in m_byName, so lookups ignore case: "Id" and "ID" give the same key. The
// cast to unsigned char keeps toupper defined for bytes above 127, which are negative where char
// is signed. The text must not be null.
std::string Upper(const char* text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Cuts silently: "ORDERS" into a buffer of size 4 gives "ORD" and a terminator, still with GX_OK.
// Size 0 must return before the subtraction, since size - 1 would wrap and the copy would run past
// the buffer.
HRESULT CopyName(const std::string& text, char* buffer, unsigned long size) {
  if (!buffer) return GXE_CF_FAIL;
  if (size == 0) return GX_OK;
  const size_t n = std::min<size_t>(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return GX_OK;
}

// One list serves both SetValPieceByOrd, which takes pieces only for these types, and Binder,
// which sends them at execution.
bool IsLongType(SQLSMALLINT t) { return t == SQL_LONGVARCHAR || t == SQL_LONGVARBINARY || t == SQL_WLONGVARCHAR; }

}  // namespace

// --- GXDSODBCColumn -------------------------------------------------------------

GXDSODBCColumn::GXDSODBCColumn(GXDSODBCColumnDesc desc, GXDSODBCTable* table)
    : m_nameIsIdentifier(GXDSODBCIsIdentifier(desc.name.c_str())), m_desc(std::move(desc)), m_table(table) {}

bool GXDSODBCColumn::IsLong() const { return IsLongType(m_desc.sqlType); }

HRESULT GXDSODBCColumn::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXColumn, this}});
}

// The table holds one reference; while anyone else holds the column, the
// column holds its table.
unsigned long GXDSODBCColumn::AddRef() {
  std::lock_guard hold(m_mutex);
  // Only the step from 1 to 2 takes the table reference, and the step back to 1 in Release gives
  // it up. Five outside references to one column therefore cost the table a single one.
  if (++m_count == 2 && m_table) m_table->AddRef();
  return m_count;
}

unsigned long GXDSODBCColumn::Release() {
  // The table's reference is given up only after the lock is released. It may be the table's last,
  // and then the table's destructor locks this same mutex and deletes this column, so only the
  // local n is read after that call.
  GXDSODBCTable* drop = nullptr;
  unsigned long n;
  {
    std::lock_guard hold(m_mutex);
    n = --m_count;
    if (n == 1) drop = m_table;
  }
  if (n == 0) delete this;
  if (drop) drop->Release();
  return n;
}

HRESULT GXDSODBCColumn::GetTable(IGXTable** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  if (!m_table) return GXE_CF_FAIL;
  m_table->AddRef();
  *out = m_table;
  return GX_OK;
}
HRESULT GXDSODBCColumn::GetName(char* buffer, unsigned long size) {
  if (!buffer) return GXE_CF_POINTER;
  return CopyName(m_desc.name, buffer, size);
}
HRESULT GXDSODBCColumn::GetType(unsigned long* out) {
  if (!out) return GXE_CF_POINTER;
  *out = SQLTypeToDBType(m_desc.sqlType);
  return GX_OK;
}
HRESULT GXDSODBCColumn::GetSize(unsigned long* out) {
  if (!out) return GXE_CF_POINTER;
  *out = m_desc.width;
  return GX_OK;
}
HRESULT GXDSODBCColumn::GetScale(unsigned long* out) {
  if (!out) return GXE_CF_POINTER;
  *out = m_desc.scale;
  return GX_OK;
}
HRESULT GXDSODBCColumn::GetPrecision(unsigned long* out) {
  if (!out) return GXE_CF_POINTER;
  *out = m_desc.precision;
  return GX_OK;
}
// Unknown nullability, 2, is reported as nulls allowed; only 0 gives 0.
HRESULT GXDSODBCColumn::GetNullsAllowed(char* out) {
  if (!out) return GXE_CF_POINTER;
  *out = m_desc.nullable != 0 ? 1 : 0;
  return GX_OK;
}

// --- The row's parameters -----------------------------------------------------------

// One bound value per set, non-NULL column of the statement, in the order of
// its markers; long columns are sent at execution.
class GXDSODBCTable::Binder final : public GXDSODBCStmtParams {
 public:
  Binder(GXDSODBCTable* table, GXDSODBCConn* connection) : m_table(table), m_conn(connection) {
    m_params.reserve(table->m_row.size());  // never moved once filled: the driver keeps their addresses
  }

  // Converts a column's stored value; false when it cannot be bound.
  bool Add(unsigned long ordinal) {
    // The column must exist. A false return leaves m_params untouched, which lets TakeColumns skip
    // the column without shifting the markers of the others.
    const GXDSODBCColumn* column = m_table->Column(ordinal);
    const Value& value = m_table->m_row[ordinal];
    Param p;
    p.ordinal = ordinal;
    p.sqlType = column->SqlType();
    const uint8_t* bytes = value.bytes.data();
    const long n = value.length == kEmpty ? 0 : value.length;
    if (column->IsLong()) {
      p.cType = column->SqlType() == SQL_LONGVARBINARY ? SQL_C_BINARY : SQL_C_CHAR;
      // The length announced is the sum of the pieces, or the stored length when there are none.
      // PutData makes the same choice, so what is announced matches what is sent: pieces of 4000
      // and 500 bytes give 4500.
      SQLLEN total = 0;
      if (!value.pieces.empty())
        for (unsigned long l : value.pieceLengths) total += static_cast<SQLLEN>(l);
      else
        total = n;
      // Drivers can refuse a column size of 0, so an empty value claims 1. The text and binary
      // cases below do the same.
      p.columnSize = std::max<SQLULEN>(static_cast<SQLULEN>(total), 1);
      // The ODBC macro encodes the length as a negative indicator, -total - 100, so 10 bytes give
      // -110. No buffer is set here, because Bind passes the ordinal in its place.
      p.indicator = SQL_LEN_DATA_AT_EXEC(total);
      p.atExecution = true;
      m_params.push_back(p);
      return true;
    }
    // Texts and bytes are bound where the row keeps them (it outlives the
    // execution); numbers and dates converted into the parameter itself.
    auto bind = [&](SQLSMALLINT cType, const void* data, size_t size, SQLULEN columnSize) {
      // Static because the driver keeps this address until execution, after the lambda has
      // returned.
      static const uint8_t kNone = 0;  // an empty value is no null pointer
      p.cType = cType;
      p.buffer = size ? data : &kNone;
      p.bufferLength = static_cast<SQLLEN>(size);
      p.indicator = static_cast<SQLLEN>(size);
      p.columnSize = columnSize;
      m_params.push_back(p);
      return true;
    };
    // Pushes before copying, because the buffer must be the scalar of the element inside m_params;
    // the address of the local p's scalar would dangle once Add returns. Fields set on p
    // beforehand, such as sqlType, travel with the copy.
    auto store = [&](SQLSMALLINT cType, const void* data, size_t size, SQLULEN columnSize) {
      m_params.push_back(p);
      Param& q = m_params.back();
      std::memcpy(q.scalar, data, size);
      q.cType = cType;
      q.buffer = q.scalar;
      q.bufferLength = static_cast<SQLLEN>(size);
      q.indicator = static_cast<SQLLEN>(size);
      q.columnSize = columnSize;
      return true;
    };
    switch (SQLTypeToDBType(column->SqlType())) {
      case GXDT_TEXT:
        return bind(SQL_C_CHAR, bytes, static_cast<size_t>(n), std::max<SQLULEN>(static_cast<SQLULEN>(n), 1));
      case GXDT_BINARY:
        return bind(SQL_C_BINARY, bytes, static_cast<size_t>(n), std::max<SQLULEN>(static_cast<SQLULEN>(n), 1));
      // The stored length picks the C type, and the driver converts to the column's own integer
      // type. The column sizes are the digits of the largest value: 5 for 32767, 10 for
      // 2147483647, 19 for the 8-byte maximum. The memcpy calls avoid reading through a misaligned
      // pointer.
      case GXDT_INT:
        if (n == 4) { int32_t v; std::memcpy(&v, bytes, 4); return store(SQL_C_LONG, &v, 4, 10); }
        if (n == 2) { int16_t v; std::memcpy(&v, bytes, 2); return store(SQL_C_SHORT, &v, 2, 5); }
        if (n == 8) { int64_t v; std::memcpy(&v, bytes, 8); return store(SQL_C_SBIGINT, &v, 8, 19); }
        return false;
      case GXDT_DOUBLE: {
        double d;
        if (n == 2) { uint16_t v; std::memcpy(&v, bytes, 2); d = v; }
        else if (n == 4) { uint32_t v; std::memcpy(&v, bytes, 4); d = v; }
        else if (n == 8) std::memcpy(&d, bytes, 8);
        else return false;
        p.sqlType = SQL_DOUBLE;  // the driver converts to the column's own numeric type
        return store(SQL_C_DOUBLE, &d, 8, 15);
      }
      case GXDT_DATE: case GXDT_TIME: case GXDT_DATETIME: {
        // The row must hold one whole tagGXDATETIME even for a date-only or time-only column; the
        // parts not needed are dropped below.
        if (n != static_cast<long>(sizeof(tagGXDATETIME))) return false;
        tagGXDATETIME t;
        std::memcpy(&t, bytes, sizeof t);
        // Negative fields become 0, since most ODBC fields here are unsigned and -1 would turn
        // into 65535.
        auto f = [](int16_t x) { return static_cast<SQLUSMALLINT>(x < 0 ? 0 : x); };
        // The ODBC fraction counts billionths of a second, so 250 milliseconds become 250000000.
        TIMESTAMP_STRUCT ts{static_cast<SQLSMALLINT>(f(t.year)), f(t.month), f(t.day), f(t.hour), f(t.minute),
                            f(t.second), static_cast<SQLUINTEGER>(f(t.millisecond)) * 1000000u};
        const unsigned long kind = SQLTypeToDBType(column->SqlType());
        // The column sizes for dates and times are the lengths of their text forms: 10 for
        // yyyy-mm-dd and 8 for hh:mm:ss.
        if (kind == GXDT_DATE) {
          DATE_STRUCT d{ts.year, ts.month, ts.day};
          p.sqlType = SQL_TYPE_DATE;
          return store(SQL_C_TYPE_DATE, &d, sizeof d, 10);
        }
        if (kind == GXDT_TIME) {
          TIME_STRUCT d{ts.hour, ts.minute, ts.second};
          p.sqlType = SQL_TYPE_TIME;
          return store(SQL_C_TYPE_TIME, &d, sizeof d, 8);
        }
        p.sqlType = SQL_TYPE_TIMESTAMP;
        return store(SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, 23);
      }
      default:
        return false;
    }
  }
  bool Empty() const { return m_params.empty(); }

  // Markers are numbered from 1 in the order the values were added, which is the order in which
  // WriteStatement writes its question marks. The driver holds the addresses given here until the
  // statement has run, so m_params must not change after this.
  HRESULT Bind(SQLHSTMT statement) override {
    const odbc_vector_t* v = m_conn->Odbc();
    SQLUSMALLINT number = 0;
    for (Param& p : m_params) {
      ++number;
      // For a value sent at execution the driver treats this pointer as an opaque token, which
      // SQLParamData hands back. Carrying the ordinal in it lets PutData find the value directly.
      SQLPOINTER buffer = p.atExecution ? reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(p.ordinal))
                                        : const_cast<void*>(p.buffer);
      const SQLRETURN rc = v->SQLBindParameter(statement, number, SQL_PARAM_INPUT, p.cType, p.sqlType, p.columnSize,
                                               0, buffer, p.atExecution ? 0 : p.bufferLength, &p.indicator);
      if (!GXOdbcOk(rc)) {
        DSODBCLogError(m_table->m_module, m_conn->Handle(), statement, m_table->m_driver, "Table BindLongParams",
                       m_table->Error());
        return GXE_NOTAVAILABLE;
      }
    }
    return GX_OK;
  }

  // Answers the driver's requests one parameter at a time: each SQLParamData call finishes the
  // previous value and names the next. The last call, which no longer returns SQL_NEED_DATA,
  // completes the execution, so errors of the statement itself can also show up here.
  HRESULT PutData(SQLHSTMT statement) override {
    const odbc_vector_t* v = m_conn->Odbc();
    SQLPOINTER token = nullptr;
    SQLRETURN rc;
    while ((rc = v->SQLParamData(statement, &token)) == SQL_NEED_DATA) {
      const unsigned long ordinal = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(token));
      // Ordinals start at 1 and index the row directly, so a token of 0 or past the row's end is
      // refused before it is used.
      if (ordinal == 0 || ordinal > m_table->m_row.size()) return Fail(statement);
      const Value& value = m_table->m_row[ordinal];
      if (!value.pieces.empty()) {
        for (size_t i = 0; i < value.pieces.size(); ++i)
          if (!GXOdbcOk(v->SQLPutData(statement, value.pieces[i]->GetAddress(),
                                      static_cast<SQLLEN>(value.pieceLengths[i]))))
            return Fail(statement);
      } else {
        // An empty value is still sent, as one part of length 0 with a real address.
        static uint8_t none = 0;
        const SQLLEN n = value.length > 0 ? value.length : 0;
        if (!GXOdbcOk(v->SQLPutData(statement, n ? const_cast<uint8_t*>(value.bytes.data()) : &none, n))) return Fail(statement);
      }
    }
    // The loop also ends on SQL_NO_DATA, which an UPDATE that matches no row can yield; that
    // counts as success.
    if (rc == SQL_ERROR) return Fail(statement);
    return GX_OK;
  }

 private:
  struct Param {
    unsigned long ordinal = 0;
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLSMALLINT sqlType = SQL_CHAR;
    SQLULEN columnSize = 0;
    const void* buffer = nullptr;  // the row's bytes, or `scalar`
    SQLLEN bufferLength = 0;
    // Large enough for the biggest converted value and aligned to 8, because the driver reads it
    // in place as an integer, a double or a date structure.
    alignas(8) uint8_t scalar[sizeof(TIMESTAMP_STRUCT) > 8 ? sizeof(TIMESTAMP_STRUCT) : 8] = {};
    SQLLEN indicator = 0;
    bool atExecution = false;
  };
  HRESULT Fail(SQLHSTMT statement) {
    DSODBCLogError(m_table->m_module, m_conn->Handle(), statement, m_table->m_driver, "Table PutLongData",
                   m_table->Error());
    return GXE_NOTAVAILABLE;
  }
  GXDSODBCTable* m_table;
  GXDSODBCConn* m_conn;
  std::vector<Param> m_params;  // stable once bound: the driver keeps their addresses
};

// --- GXDSODBCTable: life ---------------------------------------------------------------

GXDSODBCTable::GXDSODBCTable(GXDSODBCConn* connection, GXDSODBCModule* module, bool withTableOps, int32_t driver)
    : m_module(module), m_connection(connection), m_driver(driver) {
  // Both references are released in the destructor. The ops object below gets only an uncounted
  // pointer back; a counted one would form a cycle that keeps the table alive for good.
  if (m_module) m_module->AddRef();
  if (m_connection) m_connection->AddRef();
  if (withTableOps) m_ops = new GXDSODBCTableOps(this);
}

GXDSODBCTable::~GXDSODBCTable() {
  // Detach comes before Release because a caller may still hold the ops object, which would
  // otherwise keep a pointer to a destroyed table.
  if (m_ops) {
    m_ops->Detach();
    m_ops->Release();
  }
  for (GXDSODBCColumn* c : m_columns) {
    {
      // Once m_table is null, the column can no longer reach back to a table being destroyed. The
      // lock ends before Release, which takes the same mutex and may delete the column along with
      // it.
      std::lock_guard hold(c->m_mutex);
      c->m_table = nullptr;
    }
    c->Release();
  }
  if (m_connection) m_connection->Release();
  if (m_module) m_module->Release();
}

HRESULT GXDSODBCTable::QueryInterface(const GUID& iid, void** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  if (iid == IID_IUnknown || iid == IID_IGXObject || iid == IID_IGXTable) {
    AddRef();
    *out = static_cast<IGXTable*>(this);
    return GX_OK;
  }
  if (iid == IID_IGXError) return Error()->QueryInterface(iid, out);
  if (iid == IID_IGXTableOps && m_ops) {
    m_ops->AddRef();
    *out = static_cast<IGXTableOps*>(m_ops);
    return GX_OK;
  }
  return GXE_CF_NOINTERFACE;
}

unsigned long GXDSODBCTable::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

// --- Columns --------------------------------------------------------------------------------

HRESULT GXDSODBCTable::AddColumn(const char* name, SQLSMALLINT sqlType, unsigned long width, unsigned long precision,
                                 unsigned long scale, SQLSMALLINT nullable, unsigned long ordinal) {
  // Ordinals start at 1 and stop at 65535, which also bounds the resize below.
  if (!name || ordinal == 0 || ordinal > std::numeric_limits<uint16_t>::max()) return GXE_CF_FAIL;
  if (ordinal <= m_columns.size() && m_columns[ordinal - 1]) return GXE_CF_FAIL;  // never lost: refused
  GXDSODBCColumnDesc desc{ordinal, sqlType, width, name, precision, scale, nullable};
  // Ordinals may arrive out of order. Adding 3 first leaves slots 1 and 2 null, so users of
  // m_columns must expect gaps, and m_count is then 1 while the vector's size is 3.
  if (m_columns.size() < ordinal) m_columns.resize(ordinal, nullptr);
  m_columns[ordinal - 1] = new GXDSODBCColumn(std::move(desc), this);
  ++m_count;
  m_row.Grow(m_columns.size());
  // Names that differ only in case collide here. The first ordinal stays under the name; the later
  // column remains reachable by its ordinal although the call fails.
  if (!m_byName.emplace(Upper(name), ordinal).second) {
    DSODBCLogNonODBCError(m_module, m_driver, GXM_ODBC_TABLE_DUPLICATE, 2, Error(), GX_MSGARG_STRING, name,
                          GX_MSGARG_END);
    return GXE_CF_FAIL;
  }
  return GX_OK;
}

// Null covers ordinal 0, an ordinal past the end and an unfilled slot alike, so callers need to
// test only the result.
GXDSODBCColumn* GXDSODBCTable::Column(unsigned long ordinal) const {
  return ordinal == 0 || ordinal > m_columns.size() ? nullptr : m_columns[ordinal - 1];
}

// A C type of 0 means that there is no mapping. An unknown ordinal ends the same way and is logged
// with type 0.
SQLSMALLINT GXDSODBCTable::ColumnCType(unsigned long ordinal) {
  const GXDSODBCColumn* c = Column(ordinal);
  const SQLSMALLINT type = c ? SQLTypeToSQLCType(c->SqlType()) : 0;
  if (type == 0)
    DSODBCLogNonODBCError(m_module, m_driver, GXM_ODBC_TABLE_NOCTYPE, 2, Error(), GX_MSGARG_NUMBER,
                          c ? static_cast<long>(c->SqlType()) : 0L, GX_MSGARG_END);
  return type;
}

unsigned long GXDSODBCTable::ColumnSize(unsigned long ordinal) const {
  const GXDSODBCColumn* c = Column(ordinal);
  return c ? c->Size() : 0;
}

HRESULT GXDSODBCTable::GetDataConn(IGXDataConn** out) {
  if (!out) return GXE_CF_FAIL;
  *out = nullptr;
  if (!m_connection) return GXE_CF_FAIL;
  m_connection->AddRef();
  *out = m_connection;
  return GX_OK;
}

HRESULT GXDSODBCTable::GetName(char* buffer, unsigned long size) { return CopyName(m_name, buffer, size); }

HRESULT GXDSODBCTable::EnumColumns(IGXColumn** out) {
  if (!out) return GXE_CF_FAIL;
  *out = nullptr;
  // The cursor moves on before the slot is tested, so gaps are skipped. Past the last column the
  // calls fail until EnumColumnReset. The cursor belongs to the table, so two callers enumerating
  // at the same time share it.
  while (m_enum >= 1 && m_enum <= m_columns.size()) {
    if (GXDSODBCColumn* c = m_columns[m_enum++ - 1]) {
      c->AddRef();
      *out = c;
      return GX_OK;
    }
  }
  return GXE_CF_FAIL;
}

HRESULT GXDSODBCTable::EnumColumnReset() {
  m_enum = 1;
  return GX_OK;
}

HRESULT GXDSODBCTable::GetNumColumns(unsigned long* out) {
  if (!out) return GXE_CF_FAIL;
  *out = m_count;
  return GX_OK;
}

HRESULT GXDSODBCTable::GetColumnOrdinal(const char* name, unsigned long* out) {
  if (!name || !out) return GXE_CF_FAIL;
  auto it = m_byName.find(Upper(name));
  if (it == m_byName.end()) return GXE_CF_FAIL;
  *out = it->second;
  return GX_OK;
}

HRESULT GXDSODBCTable::GetColumn(const char* name, IGXColumn** out) {
  if (!out) return GXE_CF_FAIL;
  *out = nullptr;
  unsigned long ordinal = 0;
  // GetColumnOrdinal also refuses a null name, so it needs no test of its own here.
  if (HRESULT hr = GetColumnOrdinal(name, &ordinal); hr != GX_OK) return hr;
  return GetColumnByOrd(ordinal, out);
}

HRESULT GXDSODBCTable::GetColumnByOrd(unsigned long ordinal, IGXColumn** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  GXDSODBCColumn* c = Column(ordinal);
  if (!c) return GXE_CF_FAIL;
  c->AddRef();
  *out = c;
  return GX_OK;
}

HRESULT GXDSODBCTable::GetType(unsigned long* out) {
  if (!out) return GXE_CF_FAIL;
  *out = m_type;
  return GX_OK;
}

// --- The row ------------------------------------------------------------------------------------

HRESULT GXDSODBCTable::AllocRow() {
  m_row.Alloc(m_columns.size());
  return GX_OK;
}

HRESULT GXDSODBCTable::SetValByOrd(unsigned long ordinal, const char* value, unsigned long length) {
  if (!Column(ordinal)) return GXE_CF_FAIL;
  if (!m_row.Allocated()) {
    DSODBCLogNonODBCError(m_module, m_driver, GXM_ODBC_TABLE_VALUE_NOROW, 2, Error(), GX_MSGARG_END);
    return GXE_CF_FAIL;
  }
  return m_row.Set(ordinal, value, length);
}

HRESULT GXDSODBCTable::SetVal(const char* name, const char* value, unsigned long length) {
  unsigned long ordinal = 0;
  if (HRESULT hr = GetColumnOrdinal(name, &ordinal); hr != GX_OK) return hr;
  return SetValByOrd(ordinal, value, length);
}

// Checks in turn for a known column, an existing row, a long type and an ordinal of at most 64.
// The last applies even to a long column and fails without a log entry. The row does the adding
// and is given the limit of 65536 pieces.
HRESULT GXDSODBCTable::SetValPieceByOrd(unsigned long ordinal, IGXBuffer* piece, unsigned long length) {
  const GXDSODBCColumn* c = Column(ordinal);
  if (!c) return GXE_CF_FAIL;
  if (!m_row.Made()) {
    DSODBCLogNonODBCError(m_module, m_driver, GXM_ODBC_TABLE_VALUE_NOROW, 2, Error(), GX_MSGARG_END);
    return GXE_CF_FAIL;
  }
  if (!c->IsLong()) {
    DSODBCLogNonODBCError(m_module, m_driver, GXM_ODBC_TABLE_NOTLONG, 2, Error(), GX_MSGARG_NUMBER,
                          static_cast<long>(ordinal), GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  if (ordinal > GX_ODBC_LONG_COLUMNS) return GXE_NOTAVAILABLE;
  return m_row.AddPiece(ordinal, piece, length, GX_ODBC_MAX_PIECES);
}

HRESULT GXDSODBCTable::ClearLongData() {
  m_row.ClearPieces();
  return GX_OK;
}

// --- Typed setters (the kit's) -----------------------------------------------------------------

HRESULT GXDSODBCTable::ColumnDBType(unsigned long ordinal, unsigned long* type) const {
  const GXDSODBCColumn* c = Column(ordinal);
  if (!c) return GXE_CF_FAIL;
  *type = SQLTypeToDBType(c->SqlType());
  return GX_OK;
}

void GXDSODBCTable::LogBadDate(const char* text) {
  DSODBCLogNonODBCError(m_module, m_driver, GXM_ODBC_TABLE_BADDATE, 2, Error(), GX_MSGARG_STRING, text,
                        GX_MSGARG_END);
}

// --- Writes ---------------------------------------------------------------------------------------

HRESULT GXDSODBCTable::CheckName(GXDSODBCConn*, const std::string& name) {
  // Comparing addresses, not text, tells whether the argument is the table's own name, whose check
  // SetTableName has already stored. Other names are checked now. Names enter the statement as
  // plain text, so they must pass this test first.
  if (&name == &m_name ? m_nameIsIdentifier : GXDSODBCIsIdentifier(name.c_str())) return GX_OK;
  DSODBCLogNonODBCError(m_module, m_driver, GXM_ODBC_TABLE_BADNAME, 2, Error(), GX_MSGARG_STRING,
                        name.substr(0, 128).c_str(), GX_MSGARG_END);
  return GXE_CF_FAIL;
}

// Without a transaction this succeeds at once. With one, the module must accept it for this driver
// and connection before the write runs, so a table without a module fails here.
HRESULT GXDSODBCTable::Register(IGXTrans* trans, GXDSODBCConn* connection, const char* operation) {
  if (!trans) return GX_OK;
  if (m_module && m_module->RegisterTrans(m_driver, trans, connection) == GX_OK) return GX_OK;
  DSODBCLogNonODBCError(m_module, m_driver, GXM_ODBC_TABLE_NOTRANS, 2, Error(), GX_MSGARG_STRING, operation,
                        GX_MSGARG_END);
  return GXE_CF_FAIL;
}

// Walks the row in ordinal order, giving values to the binder and ordinals to taken. The two
// differ only by NULLs, which are written as a literal and have no marker. With column 1 set, 2
// NULL, 3 not set and 4 set, taken is {1, 2, 4} and the binder holds 1 and 4.
HRESULT GXDSODBCTable::TakeColumns(GXDSODBCConn*, Binder* binder, std::vector<unsigned long>* taken) {
  for (unsigned long ordinal = 1; ordinal <= m_row.size(); ++ordinal) {
    const GXDSODBCColumn* c = Column(ordinal);
    const Value& v = m_row[ordinal];
    if (!c || v.length == kNotSet) continue;
    if (!c->NameIsIdentifier() && CheckName(nullptr, c->Name()) != GX_OK) return GXE_CF_FAIL;
    // A value that cannot be bound is logged and its column left out, while the write goes on with
    // the others. The continue keeps taken in step with the binder; a marker without a parameter
    // would make the execution fail.
    if (v.length != kNull && !binder->Add(ordinal)) {
      DSODBCLogNonODBCError(m_module, m_driver, GXM_ODBC_TABLE_BADTYPE, 2, Error(), GX_MSGARG_NUMBER,
                            static_cast<long>(c->SqlType()), GX_MSGARG_END);
      continue;
    }
    taken->push_back(ordinal);
  }
  return GX_OK;
}

HRESULT GXDSODBCTable::Run(GXDSODBCConn* connection, const std::string& sql, Binder* binder) {
  // WriteStatement returns m_lastSql itself, so equal addresses mean that text and shape already
  // agree. Other text, such as a DELETE, is copied and the shape cleared. An empty shape cannot
  // match a later insert or update, which has at least one column.
  if (&sql != &m_lastSql) {
    m_lastSql = sql;
    m_lastShape = {};  // a statement of no write shape
  }
  if (connection->ExecuteKept(m_lastSql, binder) != GX_OK) {
    // The connection reports the failure on its own error object, while callers of the table ask
    // the table's.
    GXDSODBCCopyError(connection->Error(), Error());
    return GXE_CF_FAIL;
  }
  return GX_OK;
}

void GXDSODBCTable::ConsumeRow() { m_row.Consume(); }

// An insert or update of the row: consumed whatever happens; the statement
// is made of the table's and columns' names and a marker per value.
HRESULT GXDSODBCTable::WriteRow(bool insert, const char* condition, IGXTrans* trans, GXDSODBCConn* connection) {
  if (!m_row.Allocated()) {
    DSODBCLogNonODBCError(m_module, m_driver, insert ? GXM_ODBC_TABLE_INSERT_NOROW : GXM_ODBC_TABLE_UPDATE_NOROW, 2,
                          Error(), GX_MSGARG_END);
    return GXE_CF_FAIL;
  }
  // A guard, so that the returns below consume the row too, including those for a missing
  // connection or a bad name. It is declared before the binder and so destroyed after it, which
  // keeps the bytes the binder points at until the execution is over.
  struct Consume {
    GXDSODBCTable* t;
    ~Consume() { t->ConsumeRow(); }
  } consume{this};
  if (!connection) return GXE_NOTAVAILABLE;
  if (CheckName(connection, m_name) != GX_OK) return GXE_CF_FAIL;
  if (HRESULT hr = Register(trans, connection, insert ? "AddRow" : "UpdateRow"); hr != GX_OK) return hr;
  Binder binder(this, connection);
  std::vector<unsigned long> taken;
  if (TakeColumns(connection, &binder, &taken) != GX_OK) return GXE_CF_FAIL;
  // Reached when no column was set or none of the values could be bound. A single column set to
  // NULL is enough to go on.
  if (taken.empty()) {
    DSODBCLogNonODBCError(m_module, m_driver, GXM_ODBC_TABLE_NOCOLUMN, 2, Error(), GX_MSGARG_END);
    return GXE_CF_FAIL;
  }
  return Run(connection, WriteStatement(insert, condition, taken), &binder);
}

// Returns a reference to m_lastSql, which Run recognises by its address. Take table T with columns
// A and C at ordinals 1 and 3, where C is NULL. An insert gives INSERT INTO T (A, C) VALUES (?,
// NULL), and an update with the condition A=5 gives UPDATE T SET A=?, C=NULL WHERE A=5.
const std::string& GXDSODBCTable::WriteStatement(bool insert, const char* condition,
                                                 const std::vector<unsigned long>& taken) {
  Shape shape;
  shape.insert = insert;
  if (!insert && condition) shape.condition = condition;
  shape.columns.reserve(taken.size());
  // The sign carries the NULL: {1, -3} and {1, 3} are different shapes, because one needs a
  // literal where the other needs a marker. The values play no part, so rows that differ only in
  // them reuse the text.
  for (unsigned long ordinal : taken)
    shape.columns.push_back(m_row[ordinal].length == kNull ? -static_cast<long>(ordinal) : static_cast<long>(ordinal));
  if (shape == m_lastShape && !m_lastSql.empty()) return m_lastSql;
  std::string columns, values;
  for (unsigned long ordinal : taken) {
    const char* value = m_row[ordinal].length == kNull ? "NULL" : "?";
    if (!columns.empty()) columns += ", ", values += ", ";
    columns += Column(ordinal)->Name();
    if (insert) values += value;
    else columns += std::string("=") + value;
  }
  // A null or empty condition adds no WHERE, and the update then covers the whole table.
  std::string sql = insert ? "INSERT INTO " + m_name + " (" + columns + ") VALUES (" + values + ")"
                           : "UPDATE " + m_name + " SET " + columns;
  // The condition is the caller's SQL by design.
  if (!insert && condition && *condition) sql += std::string(" WHERE ") + condition;
  m_lastShape = std::move(shape);
  m_lastSql = std::move(sql);
  return m_lastSql;
}

// A null name becomes an empty one. The flag must be set along with the name, because CheckName
// relies on it instead of checking m_name again.
void GXDSODBCTable::SetTableName(const char* name) {
  m_name = name ? name : "";
  m_nameIsIdentifier = GXDSODBCIsIdentifier(m_name.c_str());
}

HRESULT GXDSODBCTable::AddRowExec(unsigned long, IGXTrans* trans, GXDSODBCConn* connection) {
  return WriteRow(true, nullptr, trans, connection);
}

HRESULT GXDSODBCTable::UpdateRowExec(unsigned long, const char* condition, IGXTrans* trans,
                                     GXDSODBCConn* connection) {
  return WriteRow(false, condition, trans, connection);
}

// Neither needs nor consumes a row. A null condition is refused, while an empty one deletes all
// rows of the table. The statement has no markers, hence the null binder.
HRESULT GXDSODBCTable::DeleteRowExec(unsigned long, const char* condition, IGXTrans* trans,
                                     GXDSODBCConn* connection) {
  if (!condition) return GXE_CF_FAIL;
  if (!connection) return GXE_NOTAVAILABLE;
  if (CheckName(connection, m_name) != GX_OK) return GXE_CF_FAIL;
  if (HRESULT hr = Register(trans, connection, "DeleteRow"); hr != GX_OK) return hr;
  std::string sql = "DELETE FROM " + m_name;
  if (*condition) sql += std::string(" WHERE ") + condition;
  return Run(connection, sql, nullptr);
}

// The table's own writes need the connection given at construction. Without one they return before
// WriteRow, so the row is not consumed and can still be written through the ops object.
HRESULT GXDSODBCTable::AddRow(unsigned long flags, IGXTrans* trans) {
  if (!m_connection) return GXE_NOTAVAILABLE;
  return AddRowExec(flags, trans, m_connection);
}
HRESULT GXDSODBCTable::UpdateRow(unsigned long flags, const char* condition, IGXTrans* trans) {
  if (!m_connection) return GXE_NOTAVAILABLE;
  return UpdateRowExec(flags, condition, trans, m_connection);
}
HRESULT GXDSODBCTable::DeleteRow(unsigned long flags, const char* condition, IGXTrans* trans) {
  if (!m_connection) return GXE_NOTAVAILABLE;
  return DeleteRowExec(flags, condition, trans, m_connection);
}

// --- GXDSODBCTableOps ---------------------------------------------------------------------------

HRESULT GXDSODBCTableOps::QueryInterface(const GUID& iid, void** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  if (iid == IID_IUnknown || iid == IID_IGXObject || iid == IID_IGXTableOps) {
    AddRef();
    *out = static_cast<IGXTableOps*>(this);
    return GX_OK;
  }
  if (iid == IID_IGXError) return Error()->QueryInterface(iid, out);
  return GXE_CF_NOINTERFACE;
}

unsigned long GXDSODBCTableOps::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

namespace {
// A physical connection of this driver, or null.
GXDSODBCConn* OwnConnection(IGXDataConn* connection) { return dynamic_cast<GXDSODBCConn*>(connection); }
}  // namespace

// The common frame of the three ops writes. A detached table gives GXE_NOTAVAILABLE, and a
// connection that is null or not of this driver gives GXE_CF_FAIL, so write runs only with a
// usable pointer. When write fails, the table's error is copied over, because the caller holds the
// ops object and asks it for the error.
template <typename Write>
static HRESULT WithTable(GXDSODBCTable* table, GXDSODBCError* error, IGXDataConn* connection, Write write) {
  if (!table) return GXE_NOTAVAILABLE;
  GXDSODBCConn* own = OwnConnection(connection);
  if (!own) return GXE_CF_FAIL;
  const HRESULT hr = write(own);
  if (hr != GX_OK) GXDSODBCCopyError(table->Error(), error);
  return hr;
}

HRESULT GXDSODBCTableOps::AddRow(unsigned long flags, IGXTrans* trans, IGXDataConn* connection) {
  return WithTable(m_table, Error(), connection, [&](GXDSODBCConn* c) { return m_table->AddRowExec(flags, trans, c); });
}
HRESULT GXDSODBCTableOps::UpdateRow(unsigned long flags, const char* condition, IGXTrans* trans,
                                    IGXDataConn* connection) {
  return WithTable(m_table, Error(), connection,
                   [&](GXDSODBCConn* c) { return m_table->UpdateRowExec(flags, condition, trans, c); });
}
HRESULT GXDSODBCTableOps::DeleteRow(unsigned long flags, const char* condition, IGXTrans* trans,
                                    IGXDataConn* connection) {
  return WithTable(m_table, Error(), connection,
                   [&](GXDSODBCConn* c) { return m_table->DeleteRowExec(flags, condition, trans, c); });
}

void GXDSODBCCopyError(IGXError* from, GXDSODBCError* to) { to->CopyFrom(from); }

// --- The catalogue --------------------------------------------------------------------------------

HRESULT GXDSODBCGetTable(GXDSODBCConn* connection, const char* name, IGXTable** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!name) return GXE_CF_FAIL;
  GXDSODBCModule* module = connection->Module();
  const int32_t driver = connection->Driver();
  const odbc_vector_t* v = connection->Odbc();
  const int32_t kind = connection->DbmsKind();
  if (!v) return GXE_CF_FAIL;
  std::string text(name);
  if (text.size() > 256) return GXE_CF_FAIL;
  // For these two kinds the name is looked up in upper case; for others it is used as given.
  if (kind == GX_DBMS_DB2 || kind == GX_DBMS_INFORMIX) text = Upper(name);
  std::string owner, table = text;
  bool hasOwner = false;
  // Splits at the first dot: "SALES.ORDERS" gives owner SALES and table ORDERS. Without a dot, DB2
  // falls back to the connection's user in upper case, and the other kinds look for columns
  // without naming an owner.
  if (size_t dot = text.find('.'); dot != std::string::npos) {
    owner = text.substr(0, dot), table = text.substr(dot + 1), hasOwner = true;
  } else if (kind == GX_DBMS_DB2) {
    owner = Upper(connection->CacheEntry().user.c_str()), hasOwner = true;
  }
  auto fail = [&](SQLHSTMT stmt, const char* context) {
    if (context) DSODBCLogError(module, connection->Handle(), stmt, driver, context, connection->Error());
    return GXE_CF_FAIL;
  };
  // Drops the current statement on each way out. After the explicit drop further down, h is set to
  // null so that the same handle is not dropped twice.
  struct Statement {
    const odbc_vector_t* v;
    SQLHSTMT h = SQL_NULL_HSTMT;
    ~Statement() {
      if (h) v->SQLFreeStmt(h, SQL_DROP);
    }
  } stmt{v};
  if (!GXOdbcOk(v->SQLAllocStmt(connection->Handle(), &stmt.h))) return fail(SQL_NULL_HSTMT, "GetTable AllocStmt");
  // The table gets no connection, so its direct writes answer GXE_NOTAVAILABLE and callers go
  // through the ops object. The smart pointer releases the half-built table on failure, until
  // detach hands its reference to the caller.
  auto tableObject = GXPtr<GXDSODBCTable>::Adopt(new GXDSODBCTable(nullptr, module, true, driver));
  auto sqlText = [](const std::string& s) { return (SQLCHAR*)s.c_str(); };
  // These kinds get "%" where the others get a null pointer; in the catalogue calls both leave the
  // search open.
  const bool anyOwner = kind == GX_DBMS_DB2 || kind == GX_DBMS_INFORMIX;
  const std::string percent = "%";

  // Its type.
  unsigned long type = 1;
  if (!GXOdbcOk(v->SQLTables(stmt.h, nullptr, 0, anyOwner ? sqlText(percent) : nullptr, anyOwner ? SQL_NTS : 0,
                             sqlText(table), SQL_NTS, (SQLCHAR*)"TABLE,VIEW", SQL_NTS)))
    return fail(stmt.h, "Table GetType SQLTables");
  // Only the first row is read. Finding none is no error here: type keeps its starting value 1,
  // the same as for "TABLE", and an unknown table is noticed later because it has no columns.
  SQLRETURN rc = v->SQLFetch(stmt.h);
  if (GXOdbcOk(rc)) {
    SQLCHAR kindText[256] = "";
    SQLLEN length = 0;
    if (!GXOdbcOk(v->SQLGetData(stmt.h, 4, SQL_C_CHAR, kindText, sizeof kindText, &length)))
      return fail(stmt.h, "Table GetType SQLGetData");
    const std::string k(reinterpret_cast<char*>(kindText));
    type = k == "TABLE" ? 1 : k == "VIEW" ? 2 : 0;
  } else if (rc != SQL_NO_DATA) {
    return fail(stmt.h, "Table GetType SQLFetch");
  }
  // The cursor of SQLTables is still open on this handle, so the column query gets a new one.
  v->SQLFreeStmt(stmt.h, SQL_DROP);
  stmt.h = SQL_NULL_HSTMT;
  if (!GXOdbcOk(v->SQLAllocStmt(connection->Handle(), &stmt.h))) return fail(SQL_NULL_HSTMT, "GetTable AllocStmt");

  // Its columns.
  if (!GXOdbcOk(v->SQLColumns(stmt.h, nullptr, 0, hasOwner ? sqlText(owner) : nullptr, hasOwner ? SQL_NTS : 0,
                              sqlText(table), SQL_NTS, anyOwner ? sqlText(percent) : nullptr,
                              anyOwner ? SQL_NTS : 0)))
    return fail(stmt.h, "GetTable Columns");
  unsigned long number = 0;
  while (GXOdbcOk(rc = v->SQLFetch(stmt.h))) {
    // A table with more than 4096 columns is refused as a whole, not cut short, and without a log
    // entry.
    if (number >= 4096) return fail(SQL_NULL_HSTMT, nullptr);
    SQLCHAR columnName[256] = "";
    SQLSMALLINT dataType = 0, scale = 0, nullable = 0;
    SQLINTEGER precision = 0, length = 0;
    SQLLEN n = 0;
    // The numbers are result columns of SQLColumns: 4 is the name, 5 the data type, 7 the size, 8
    // the length in bytes, 9 the decimal digits and 11 the nullability. They are read in rising
    // order because a driver need not let SQLGetData go back.
    if (!GXOdbcOk(v->SQLGetData(stmt.h, 4, SQL_C_CHAR, columnName, sizeof columnName, &n)))
      return fail(stmt.h, "GetData(4)");
    if (!GXOdbcOk(v->SQLGetData(stmt.h, 5, SQL_C_SHORT, &dataType, 0, &n))) return fail(stmt.h, "GetData(5)");
    if (!GXOdbcOk(v->SQLGetData(stmt.h, 7, SQL_C_LONG, &precision, 0, &n))) return fail(stmt.h, "GetData(7)");
    // n belongs to the SQLGetData call just before, so it must be tested before the next call
    // overwrites it.
    if (n == SQL_NULL_DATA) precision = 0;
    if (!GXOdbcOk(v->SQLGetData(stmt.h, 8, SQL_C_LONG, &length, 0, &n))) return fail(stmt.h, "GetData(8)");
    if (n == SQL_NULL_DATA) length = 0;
    if (!GXOdbcOk(v->SQLGetData(stmt.h, 9, SQL_C_SHORT, &scale, 0, &n))) return fail(stmt.h, "GetData(9)");
    if (n == SQL_NULL_DATA) scale = 0;
    if (!GXOdbcOk(v->SQLGetData(stmt.h, 11, SQL_C_SHORT, &nullable, 0, &n))) return fail(stmt.h, "GetData(11)");
    // For Informix a scale of -1 becomes 0 and the nullability is turned round: 0 becomes 1, while
    // 1 and 2 become 0. SQL_BINARY and SQL_VARBINARY columns keep the reported value.
    if (kind == GX_DBMS_INFORMIX) {
      if (scale == -1) scale = 0;
      if (dataType != SQL_BINARY && dataType != SQL_VARBINARY) nullable = nullable == 0 ? 1 : 0;
    }
    // A reported length of 2147483647 becomes 65535. A negative one becomes 0, since the cast to
    // unsigned long would make it huge; precision and scale get the same lower bound below.
    length = std::clamp<SQLINTEGER>(length, 0, 65535);
    // Ordinals are the positions in the result, counted from 1, and are not read from the
    // catalogue.
    ++number;
    tableObject->AddColumn(reinterpret_cast<char*>(columnName), dataType, static_cast<unsigned long>(length),
                           static_cast<unsigned long>(std::max<SQLINTEGER>(precision, 0)),
                           static_cast<unsigned long>(std::max<SQLSMALLINT>(scale, 0)), nullable, number);
  }
  // SQL_NO_DATA is the proper end of the loop. Another result means that a fetch failed partway,
  // and a table lacking some of its columns must not be handed out. No columns at all means that
  // the table was not found.
  if (number == 0 || rc != SQL_NO_DATA) return fail(SQL_NULL_HSTMT, nullptr);
  // The name keeps an owner the caller gave, so later statements say SALES.ORDERS. The user filled
  // in for a DB2 lookup does not become part of it.
  tableObject->SetTableName(text.c_str());
  tableObject->SetTableType(type);
  *out = tableObject.detach();
  return GX_OK;
}

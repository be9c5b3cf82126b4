// The JDBC-style data-access family: the interfaces that the front end
// (libdataaccess2, registered as "IID_IGXData2Module") and its three driver
// modules all implement, and the constants that cross them.
//
// Conventions of every interface here:
// - The operations are virtual functions in slot order; slots 1 to 3 are
//   QueryInterface, AddRef and Release. Interfaces derive by appending
//   (IGXDBPreparedStatement is IGXDBStatement plus slots 30-47). Callers
//   call by slot, so the order of the declarations is binding.
// - Every operation returns a result code (0 success); results come back
//   through out-parameters, interfaces with one reference for the caller.
// - A text result is written into a caller buffer (buffer, size), cut to fit
//   and always terminated. Yes/no results are one byte (0 or 1) through a
//   char*; yes/no arguments are a char.
// - Column and parameter numbers count from 1.
// - Objects that can fail keep an error chain (IGXDBError) and answer
//   IID_IGXError and IID_IGXDBError with it.
#pragma once

#include <cstdint>

#include "gx/dataaccess.h"
#include "gx/iids.h"
#include "gx/module.h"
#include "gx/records.h"
#include "gx/results.h"
#include "gx/types.h"
#include "gx/unknown.h"

struct IGXBuffer;
struct IGXContext;
struct IGXValList;

// ---------------------------------------------------------------------------
// Class ids of the four modules and the names they register in the context.

// {61B52340-0C99-11D2-BCA9-0060082DACD5}: libdataaccess2, the front end.
inline constexpr GUID CLSID_GXModuleData2_Basic =
    GX_GUID(0x61B52340, 0x0C99, 0x11D2, 0xBC, 0xA9, 0x00, 0x60, 0x08, 0x2D, 0xAC, 0xD5);
// {A5EF0C60-0C99-11D2-BCA9-0060082DACD5}: libodbcjdbc.
inline constexpr GUID CLSID_GXModuleDataSource_ODBC2_Basic =
    GX_GUID(0xA5EF0C60, 0x0C99, 0x11D2, 0xBC, 0xA9, 0x00, 0x60, 0x08, 0x2D, 0xAC, 0xD5);
// {F2258660-0C99-11D2-BCA9-0060082DACD5}: liboraclejdbc.
inline constexpr GUID CLSID_GXModuleDataSource_ORCL2_Basic =
    GX_GUID(0xF2258660, 0x0C99, 0x11D2, 0xBC, 0xA9, 0x00, 0x60, 0x08, 0x2D, 0xAC, 0xD5);
// {3FFD2A90-0C9A-11D2-BCA9-0060082DACD5}: libsybasejdbc.
inline constexpr GUID CLSID_GXModuleDataSource_SYB2_Basic =
    GX_GUID(0x3FFD2A90, 0x0C9A, 0x11D2, 0xBC, 0xA9, 0x00, 0x60, 0x08, 0x2D, 0xAC, 0xD5);

inline constexpr const char* GX_DATA2_MODULE_NAME = "IID_IGXData2Module";
inline constexpr const char* GX_DATA2_MODULE_ODBC_NAME = "IID_IGXData2Module_ODBC";
inline constexpr const char* GX_DATA2_MODULE_ORCL_NAME = "IID_IGXData2Module_ORCL";
inline constexpr const char* GX_DATA2_MODULE_SYB_NAME = "IID_IGXData2Module_SYB";

// ---------------------------------------------------------------------------
// Drivers: one bit each, so that a set of drivers is a mask. The front end
// keeps them in this order; the names stand at the same positions.

enum : unsigned long {
  GX_JDBC_DRIVER_ODBC = 1,
  GX_JDBC_DRIVER_ORACLE_OCI = 16,
  GX_JDBC_DRIVER_SYBASE_CTLIB = 32,
  GX_JDBC_DRIVER_INFORMIX_CLI = 128,
  GX_JDBC_DRIVER_DB2_CLI = 256,
};
constexpr unsigned GX_JDBC_DRIVER_COUNT = 5;
inline constexpr unsigned long GX_JDBC_SUPPORTED_DRIVERS[GX_JDBC_DRIVER_COUNT] = {1, 16, 32, 128, 256};
inline constexpr const char* GX_JDBC_SUPPORTED_DRIVER_NAMES[GX_JDBC_DRIVER_COUNT] = {
    "ODBC", "ORACLE_OCI", "SYBASE_CTLIB", "INFORMIX_CLI", "DB2_CLI"};

// The unspecified-driver mask: CreateConn resolves the driver from the data
// source name ("DSN"), and failing that takes the drivers whose bits it holds
// (ODBC).
constexpr unsigned long GX_JDBC_DRIVER_UNSPECIFIED = 0x8001;
// The first argument of a driver's CreateGblConn, and the front end's own
// mark of a global connection.
constexpr unsigned long GX_JDBC_GLOBAL_CONN = 999;
// The bits of a driver id that the front end's table of loaded drivers uses.
constexpr unsigned long GX_JDBC_DRIVER_ID_BITS = 0xFFF;

// Connection flags (the first argument of CreateConn and CreateGblConn),
// passed through to the drivers.
enum : unsigned long {
  GX_JDBC_CONN_NOT_CACHED = 1,  // open a new connection without looking for a free cached one
  GX_JDBC_CONN_NO_WAIT = 8,     // do not wait for a cached connection to become free
};

// ---------------------------------------------------------------------------
// Result set types and concurrencies, fetch direction, isolation levels (the
// values of the JDBC standard).

enum : int {
  GX_JDBC_TYPE_FORWARD_ONLY = 1003,
  GX_JDBC_TYPE_SCROLL_INSENSITIVE = 1004,
  GX_JDBC_TYPE_SCROLL_SENSITIVE = 1005,
  GX_JDBC_CONCUR_READ_ONLY = 1007,
  GX_JDBC_CONCUR_UPDATABLE = 1008,
};

// The names messages print for a result set type or a concurrency.
constexpr const char* GXJDBCResultSetTypeName(long type) {
  switch (type) {
    case GX_JDBC_TYPE_FORWARD_ONLY: return "TYPE_FORWARD_ONLY";
    case GX_JDBC_TYPE_SCROLL_INSENSITIVE: return "TYPE_SCROLL_INSENSITIVE";
    case GX_JDBC_TYPE_SCROLL_SENSITIVE: return "TYPE_SCROLL_SENSITIVE";
    default: return "TYPE_UNKNOWN";
  }
}
constexpr const char* GXJDBCConcurrencyName(long concurrency) {
  switch (concurrency) {
    case GX_JDBC_CONCUR_READ_ONLY: return "CONCUR_READ_ONLY";
    case GX_JDBC_CONCUR_UPDATABLE: return "CONCUR_UPDATABLE";
    default: return "CONCUR_UNKNOWN";
  }
}

// The only fetch direction the family tests for: a forward-only statement or
// result set takes no other; the other types take any value.
constexpr int GX_JDBC_FETCH_FORWARD = 1000;

enum : unsigned long {
  GX_JDBC_TRANSACTION_NONE = 0,
  GX_JDBC_TRANSACTION_READ_UNCOMMITTED = 1,
  GX_JDBC_TRANSACTION_READ_COMMITTED = 2,
  GX_JDBC_TRANSACTION_REPEATABLE_READ = 4,
  GX_JDBC_TRANSACTION_SERIALIZABLE = 8,
};
constexpr bool GXJDBCIsIsolationLevel(unsigned long level) {
  return level == 0 || level == 1 || level == 2 || level == 4 || level == 8;
}

// JDBC type codes as the family carries them: the non-negative codes as
// themselves, a negative JDBC code -n as 10000 + n.
enum : unsigned long {
  GX_JDBC_NULL = 0,
  GX_JDBC_CHAR = 1,
  GX_JDBC_NUMERIC = 2,
  GX_JDBC_DECIMAL = 3,
  GX_JDBC_INTEGER = 4,
  GX_JDBC_SMALLINT = 5,
  GX_JDBC_FLOAT = 6,
  GX_JDBC_REAL = 7,
  GX_JDBC_DOUBLE = 8,
  GX_JDBC_VARCHAR = 12,
  GX_JDBC_DATE = 91,
  GX_JDBC_TIME = 92,
  GX_JDBC_TIMESTAMP = 93,
  GX_JDBC_OTHER = 1111,
  GX_JDBC_BLOB = 2004,
  GX_JDBC_CLOB = 2005,
  GX_JDBC_LONGVARCHAR = 10001,    // -1
  GX_JDBC_BINARY = 10002,         // -2
  GX_JDBC_VARBINARY = 10003,      // -3
  GX_JDBC_LONGVARBINARY = 10004,  // -4
  GX_JDBC_BIGINT = 10005,         // -5
  GX_JDBC_TINYINT = 10006,        // -6
  GX_JDBC_BIT = 10007,            // -7
};

// ---------------------------------------------------------------------------
// Result codes of the family beyond the framework's (gx/results.h).

// Next of a forward-only result set: no further row (not a failure code).
constexpr HRESULT GX_JDBC_NOMOREROWS = 38;
constexpr HRESULT GXE_JDBC_NOTSUPPORTED = 0x80240004;  // the operation is not supported
constexpr HRESULT GXE_JDBC_NOMOREDATA = 0x80240005;    // a long column has no more data
constexpr HRESULT GXE_JDBC_NOOWNER = 0x80240011;       // a forwarding object without an owner; a closed stream
constexpr HRESULT GXE_JDBC_NOCACHEDCONN = 0x80240019;  // no connection could be taken from the cache
constexpr HRESULT GXE_JDBC_CONNLOST = 0x8024001A;      // the database connection was lost
constexpr HRESULT GXE_JDBC_CONNCLOSED = 0x80160002;    // the connection has been closed
constexpr HRESULT GXE_JDBC_NOPHYSCONN = 0x8016000B;    // the connection has no driver connection

// ---------------------------------------------------------------------------
// Dates and times. All fields are 32-bit signed.
//
// tagGXDate, tagGXTime and tagGXTimestamp: gx/records.h (the year and month
// each operation reads are told there).

// ---------------------------------------------------------------------------
// Interfaces, in slot order.

struct IGXDBDriver;
struct IGXDBConnection;
struct IGXDBStatement;
struct IGXDBPreparedStatement;
struct IGXDBCallableStatement;
struct IGXDBResultSet;
struct IGXDBResultSetMetaData;
struct IGXDBDatabaseMetaData;
struct IGXDBStream;

// The module of the front end and of each driver; Init (4) and Uninit (5)
// are IGXModule's. The driver argument is a mask for the front end and one
// id bit for a driver module.
struct IGXData2Module : IGXModule {
  // 6: a connection described by the properties ("DSN", "DB", "USER", "PSWD").
  virtual HRESULT CreateConn(unsigned long flags, unsigned long driver, IGXValList* properties,
                             IGXDBConnection** out) = 0;
  // 7: a driver object (the front end only).
  virtual HRESULT CreateJDBCDriver(IGXContext* context, IGXDBDriver** out) = 0;
  // 8: registers the driver's XA switch for one resource manager with the
  // transaction manager (the drivers; the front end's does nothing).
  virtual HRESULT RegisterResource(const char* openString, const char* name, unsigned long threadMode,
                                   unsigned long* driver) = 0;
  // 9: a connection taking part in the caller's global transaction;
  // `resource` names the resource manager (front end) or carries its
  // connection string (drivers).
  virtual HRESULT CreateGblConn(unsigned long flags, unsigned long driver, IGXValList* properties,
                                const char* resource, IGXDBConnection** out) = 0;
  // 10: the configured drivers, named by driver, each holding its id.
  virtual HRESULT GetDrivers(IGXValList** out) = 0;
  // 11: the data sources a driver knows.
  virtual HRESULT GetDataSources(unsigned long flags, unsigned long driver, IGXValList** out) = 0;
  // 12: transaction `tid` has completed.
  virtual HRESULT TxnCompletion(unsigned long tid) = 0;

 protected:
  ~IGXData2Module() = default;
};

struct IGXDBDriver : IGXObject {
  virtual HRESULT Connect(const char* driverName, IGXValList* properties, IGXDBConnection** out) = 0;
  virtual HRESULT GetPropertyInfo(const char* driverName, IGXValList* properties, IGXValList** out) = 0;
  virtual HRESULT GetMajorVersion(unsigned long* out) = 0;
  virtual HRESULT GetMinorVersion(unsigned long* out) = 0;

 protected:
  ~IGXDBDriver() = default;
};

struct IGXDBConnection : IGXObject {
  virtual HRESULT CreateStatement(int type, int concurrency, IGXDBStatement** out) = 0;
  virtual HRESULT PrepareStatement(const char* sql, int type, int concurrency,
                                   IGXDBPreparedStatement** out) = 0;
  virtual HRESULT PrepareCall(const char* sql, int type, int concurrency, IGXDBCallableStatement** out) = 0;
  virtual HRESULT NativeSQL(const char* sql, char* buffer, unsigned long size) = 0;
  virtual HRESULT SetAutoCommit(char on) = 0;
  virtual HRESULT GetAutoCommit(char* out) = 0;
  virtual HRESULT Commit() = 0;
  virtual HRESULT Rollback() = 0;
  virtual HRESULT Close() = 0;
  virtual HRESULT IsClosed(char* out) = 0;
  virtual HRESULT GetMetaData(IGXDBDatabaseMetaData** out) = 0;
  virtual HRESULT SetReadOnly(char on) = 0;
  virtual HRESULT IsReadOnly(char* out) = 0;
  virtual HRESULT SetCatalog(const char* catalog) = 0;
  virtual HRESULT GetCatalog(char* buffer, unsigned long size) = 0;
  virtual HRESULT SetTransactionIsolation(unsigned long level) = 0;
  virtual HRESULT GetTransactionIsolation(unsigned long* out) = 0;
  virtual HRESULT IsXaConnection(char* out) = 0;
  // The connection's own count, the one AddRef and Release move; DecRef
  // never destroys the object. Each returns the count, not a result code.
  // The connection cache and the Java bridge use them.
  virtual unsigned long IncRef() = 0;
  virtual unsigned long DecRef() = 0;
  virtual unsigned long GetRef() = 0;

 protected:
  ~IGXDBConnection() = default;
};

struct IGXDBStatement : IGXObject {
  virtual HRESULT ExecuteQuery(const char* sql, IGXDBResultSet** out) = 0;
  virtual HRESULT ExecuteUpdate(const char* sql, unsigned long* rowCount) = 0;
  virtual HRESULT Close() = 0;
  virtual HRESULT GetMaxFieldSize(unsigned long* out) = 0;
  virtual HRESULT SetMaxFieldSize(unsigned long size) = 0;
  virtual HRESULT GetMaxRows(int* out) = 0;
  virtual HRESULT SetMaxRows(int rows) = 0;
  virtual HRESULT SetEscapeProcessing(char on) = 0;
  virtual HRESULT GetQueryTimeout(unsigned long* seconds) = 0;
  virtual HRESULT SetQueryTimeout(unsigned long seconds) = 0;
  // May be called from another thread while the statement executes (the
  // query time-out calls it from the event manager's timer thread).
  virtual HRESULT Cancel() = 0;
  virtual HRESULT ClearWarnings() = 0;
  virtual HRESULT SetCursorName(const char* name) = 0;
  virtual HRESULT Execute(const char* sql, char* hasResultSet) = 0;
  virtual HRESULT GetResultSet(IGXDBResultSet** out) = 0;
  virtual HRESULT GetUpdateCount(unsigned long* out) = 0;
  virtual HRESULT GetMoreResults(char* out) = 0;
  virtual HRESULT AddBatch(const char* sql) = 0;
  virtual HRESULT ClearBatch() = 0;
  // One integer entry per batched command.
  virtual HRESULT ExecuteBatch(IGXValList** results) = 0;
  virtual HRESULT SetFetchDirection(int direction) = 0;
  virtual HRESULT GetFetchDirection(int* out) = 0;
  virtual HRESULT SetFetchSize(int rows) = 0;
  virtual HRESULT GetFetchSize(int* out) = 0;
  // 28 is the concurrency and 29 the type, in this order.
  virtual HRESULT GetResultSetConcurrency(int* out) = 0;
  virtual HRESULT GetResultSetType(int* out) = 0;

 protected:
  ~IGXDBStatement() = default;
};

// Parameters are set before Execute, ExecuteQuery or ExecuteUpdate. Long data
// announced with SetAsciiStream or SetBinaryStream is handed over once the
// execution has started: GetBlobColumn names the parameter that waits for
// data (0 when none) and UpdateBlobPiece passes its next piece.
struct IGXDBPreparedStatement : IGXDBStatement {
  virtual HRESULT SetNull(unsigned long parameter, unsigned long sqlType) = 0;
  virtual HRESULT SetBoolean(unsigned long parameter, char value) = 0;
  virtual HRESULT SetByte(unsigned long parameter, unsigned char value) = 0;
  virtual HRESULT SetShort(unsigned long parameter, unsigned short value) = 0;
  virtual HRESULT SetInt(unsigned long parameter, unsigned long value) = 0;
  virtual HRESULT SetLong(unsigned long parameter, long value) = 0;
  virtual HRESULT SetFloat(unsigned long parameter, float value) = 0;
  virtual HRESULT SetDouble(unsigned long parameter, double value) = 0;
  virtual HRESULT SetString(unsigned long parameter, const char* value) = 0;
  virtual HRESULT SetBytes(unsigned long parameter, const unsigned char* bytes, unsigned long length) = 0;
  virtual HRESULT SetDate(unsigned long parameter, tagGXDate* value) = 0;
  virtual HRESULT SetTime(unsigned long parameter, tagGXTime* value) = 0;
  virtual HRESULT SetTimestamp(unsigned long parameter, tagGXTimestamp* value) = 0;
  virtual HRESULT SetAsciiStream(unsigned long parameter, unsigned long length) = 0;
  virtual HRESULT SetBinaryStream(unsigned long parameter, unsigned long length) = 0;
  virtual HRESULT ClearParameters() = 0;
  virtual HRESULT GetBlobColumn(unsigned long* out) = 0;
  virtual HRESULT UpdateBlobPiece(const unsigned char* bytes, int length) = 0;

 protected:
  ~IGXDBPreparedStatement() = default;
};

// Output parameters are registered before the execution and read after it.
struct IGXDBCallableStatement : IGXDBPreparedStatement {
  virtual HRESULT RegisterOutParameter(unsigned long parameter, unsigned long sqlType,
                                       unsigned long scale) = 0;
  virtual HRESULT WasNull(char* out) = 0;
  virtual HRESULT GetString(unsigned long parameter, char* buffer, unsigned long size) = 0;
  virtual HRESULT GetBoolean(unsigned long parameter, char* out) = 0;
  virtual HRESULT GetByte(unsigned long parameter, unsigned char* out) = 0;
  virtual HRESULT GetShort(unsigned long parameter, short* out) = 0;
  virtual HRESULT GetInt(unsigned long parameter, unsigned long* out) = 0;
  virtual HRESULT GetLong(unsigned long parameter, long* out) = 0;
  virtual HRESULT GetFloat(unsigned long parameter, float* out) = 0;
  virtual HRESULT GetDouble(unsigned long parameter, double* out) = 0;
  virtual HRESULT GetBytes(unsigned long parameter, IGXBuffer** out) = 0;
  virtual HRESULT GetDate(unsigned long parameter, tagGXDate* out) = 0;
  virtual HRESULT GetTime(unsigned long parameter, tagGXTime* out) = 0;
  virtual HRESULT GetTimestamp(unsigned long parameter, tagGXTimestamp* out) = 0;

 protected:
  ~IGXDBCallableStatement() = default;
};

// Rows of a query. GetDate (15) stands before GetBytes (16).
struct IGXDBResultSet : IGXObject {
  // A forward-only result set answers GX_JDBC_NOMOREROWS (38) past its last row.
  virtual HRESULT Next(char* hasRow) = 0;
  virtual HRESULT Close() = 0;
  virtual HRESULT WasNull(char* out) = 0;
  virtual HRESULT GetString(unsigned long column, char* buffer, unsigned long size) = 0;
  virtual HRESULT GetBoolean(unsigned long column, char* out) = 0;
  virtual HRESULT GetByte(unsigned long column, unsigned char* out) = 0;
  virtual HRESULT GetShort(unsigned long column, short* out) = 0;
  virtual HRESULT GetInt(unsigned long column, int* out) = 0;
  virtual HRESULT GetLong(unsigned long column, long* out) = 0;
  virtual HRESULT GetFloat(unsigned long column, float* out) = 0;
  virtual HRESULT GetDouble(unsigned long column, double* out) = 0;
  virtual HRESULT GetDate(unsigned long column, tagGXDate* out) = 0;
  virtual HRESULT GetBytes(unsigned long column, IGXBuffer** out) = 0;
  virtual HRESULT GetTime(unsigned long column, tagGXTime* out) = 0;
  virtual HRESULT GetTimestamp(unsigned long column, tagGXTimestamp* out) = 0;
  virtual HRESULT GetAsciiStream(unsigned long column, IGXDBStream** out) = 0;
  virtual HRESULT GetBinaryStream(unsigned long column, IGXDBStream** out) = 0;
  virtual HRESULT GetCursorName(char* buffer, unsigned long size) = 0;
  virtual HRESULT GetMetaData(IGXDBResultSetMetaData** out) = 0;
  virtual HRESULT FindColumn(const char* name, unsigned long* column) = 0;
  // The next piece of a long column, at most `size` bytes;
  // GXE_JDBC_NOMOREDATA when none is left. GetCurBufferSize gives the size
  // of the last piece.
  virtual HRESULT GetNextBuffer(unsigned long column, unsigned long size, IGXBuffer** out) = 0;
  virtual HRESULT GetCurBufferSize(unsigned long* out) = 0;
  virtual HRESULT IsBeforeFirst(char* out) = 0;
  virtual HRESULT IsAfterLast(char* out) = 0;
  virtual HRESULT IsFirst(char* out) = 0;
  virtual HRESULT IsLast(char* out) = 0;
  virtual HRESULT BeforeFirst() = 0;
  virtual HRESULT AfterLast() = 0;
  virtual HRESULT First(char* out) = 0;
  virtual HRESULT Last(char* out) = 0;
  virtual HRESULT GetRow(unsigned long* out) = 0;
  virtual HRESULT Absolute(int row, char* out) = 0;
  virtual HRESULT Relative(int rows, char* out) = 0;
  virtual HRESULT Previous(char* out) = 0;
  // Paging (38-43): the front end drives a driver's forward-only result set
  // a page of rows at a time into page memory that it owns.
  virtual HRESULT GetPageSize(unsigned long* out) = 0;
  virtual HRESULT FetchData(int* rows) = 0;
  virtual HRESULT BindBuffer() = 0;
  virtual HRESULT SetBuffer(unsigned char* page, char copy) = 0;
  virtual HRESULT SetRow(int row) = 0;
  virtual HRESULT GetColumnCount(unsigned long* out) = 0;
  virtual HRESULT SetFetchDirection(int direction) = 0;
  virtual HRESULT GetFetchDirection(int* out) = 0;
  virtual HRESULT SetFetchSize(int rows) = 0;
  virtual HRESULT GetFetchSize(int* out) = 0;
  virtual HRESULT GetType(int* out) = 0;
  virtual HRESULT GetConcurrency(int* out) = 0;
  virtual HRESULT RowUpdated(char* out) = 0;
  virtual HRESULT RowInserted(char* out) = 0;
  virtual HRESULT RowDeleted(char* out) = 0;
  virtual HRESULT UpdateNull(unsigned long column) = 0;
  virtual HRESULT UpdateBoolean(unsigned long column, char value) = 0;
  virtual HRESULT UpdateByte(unsigned long column, unsigned char value) = 0;
  virtual HRESULT UpdateShort(unsigned long column, short value) = 0;
  virtual HRESULT UpdateInt(unsigned long column, int value) = 0;
  virtual HRESULT UpdateLong(unsigned long column, long value) = 0;
  virtual HRESULT UpdateFloat(unsigned long column, float value) = 0;
  virtual HRESULT UpdateDouble(unsigned long column, double value) = 0;
  virtual HRESULT UpdateString(unsigned long column, const char* value) = 0;
  // No length crosses: the bytes run to the first zero byte.
  virtual HRESULT UpdateBytes(unsigned long column, const unsigned char* bytes) = 0;
  // Year from 1900, month from 0 (see the dates above).
  virtual HRESULT UpdateDate(unsigned long column, tagGXDate* value) = 0;
  virtual HRESULT UpdateTime(unsigned long column, tagGXTime* value) = 0;
  virtual HRESULT UpdateTimestamp(unsigned long column, tagGXTimestamp* value) = 0;
  // The bytes follow through GetBlobColumn and UpdateBlobPiece, as for a
  // prepared statement's long parameters.
  virtual HRESULT UpdateAsciiStream(unsigned long column, unsigned long length) = 0;
  virtual HRESULT UpdateBinaryStream(unsigned long column, unsigned long length) = 0;
  virtual HRESULT GetBlobColumn(unsigned long* out) = 0;
  virtual HRESULT UpdateBlobPiece(const unsigned char* bytes, int length) = 0;
  // The out value tells whether long column data must still be fed.
  virtual HRESULT InsertRow(unsigned long* pendingLongData) = 0;
  virtual HRESULT UpdateRow(unsigned long* pendingLongData) = 0;
  virtual HRESULT DeleteRow() = 0;
  virtual HRESULT RefreshRow() = 0;
  virtual HRESULT CancelRowUpdates() = 0;
  virtual HRESULT MoveToInsertRow() = 0;
  virtual HRESULT MoveToCurrentRow() = 0;

 protected:
  ~IGXDBResultSet() = default;
};

struct IGXDBResultSetMetaData : IGXObject {
  virtual HRESULT GetColumnCount(unsigned long* out) = 0;
  virtual HRESULT IsAutoIncrement(unsigned long column, char* out) = 0;
  virtual HRESULT IsCaseSensitive(unsigned long column, char* out) = 0;
  virtual HRESULT IsSearchable(unsigned long column, char* out) = 0;
  virtual HRESULT IsCurrency(unsigned long column, char* out) = 0;
  virtual HRESULT IsNullable(unsigned long column, unsigned long* out) = 0;
  virtual HRESULT IsSigned(unsigned long column, char* out) = 0;
  virtual HRESULT GetColumnDisplaySize(unsigned long column, unsigned long* out) = 0;
  virtual HRESULT GetColumnLabel(unsigned long column, char* buffer, unsigned long size) = 0;
  virtual HRESULT GetColumnName(unsigned long column, char* buffer, unsigned long size) = 0;
  virtual HRESULT GetSchemaName(unsigned long column, char* buffer, unsigned long size) = 0;
  virtual HRESULT GetPrecision(unsigned long column, unsigned long* out) = 0;
  virtual HRESULT GetScale(unsigned long column, unsigned long* out) = 0;
  virtual HRESULT GetTableName(unsigned long column, char* buffer, unsigned long size) = 0;
  virtual HRESULT GetCatalogName(unsigned long column, char* buffer, unsigned long size) = 0;
  virtual HRESULT GetColumnType(unsigned long column, unsigned long* out) = 0;
  virtual HRESULT GetColumnTypeName(unsigned long column, char* buffer, unsigned long size) = 0;
  virtual HRESULT IsReadOnly(unsigned long column, char* out) = 0;
  virtual HRESULT IsWritable(unsigned long column, char* out) = 0;
  virtual HRESULT IsDefinitelyWritable(unsigned long column, char* out) = 0;

 protected:
  ~IGXDBResultSetMetaData() = default;
};

// The JDBC database metadata in the JDBC order. One char* answers yes or
// no; a char* with a size is a text; one unsigned long* a number. The catalog
// queries (121-137, 150) take a catalog, a schema pattern and a table (or
// procedure) pattern, then what the JDBC operation of the same name takes,
// and hand out a result set with that operation's columns.
struct IGXDBDatabaseMetaData : IGXObject {
  virtual HRESULT AllProceduresAreCallable(char* out) = 0;                        // 4
  virtual HRESULT AllTablesAreSelectable(char* out) = 0;
  virtual HRESULT GetURL(char* buffer, unsigned long size) = 0;
  virtual HRESULT GetUserName(char* buffer, unsigned long size) = 0;
  virtual HRESULT IsReadOnly(char* out) = 0;                                      // 8
  virtual HRESULT NullsAreSortedHigh(char* out) = 0;
  virtual HRESULT NullsAreSortedLow(char* out) = 0;
  virtual HRESULT NullsAreSortedAtStart(char* out) = 0;
  virtual HRESULT NullsAreSortedAtEnd(char* out) = 0;                             // 12
  virtual HRESULT GetDatabaseProductName(char* buffer, unsigned long size) = 0;
  virtual HRESULT GetDatabaseProductVersion(char* buffer, unsigned long size) = 0;
  virtual HRESULT GetDriverName(char* buffer, unsigned long size) = 0;
  virtual HRESULT GetDriverVersion(char* buffer, unsigned long size) = 0;         // 16
  virtual HRESULT GetDriverMajorVersion(unsigned long* out) = 0;
  virtual HRESULT GetDriverMinorVersion(unsigned long* out) = 0;
  virtual HRESULT UsesLocalFiles(char* out) = 0;
  virtual HRESULT UsesLocalFilePerTable(char* out) = 0;                           // 20
  virtual HRESULT SupportsMixedCaseIdentifiers(char* out) = 0;
  virtual HRESULT StoresUpperCaseIdentifiers(char* out) = 0;
  virtual HRESULT StoresLowerCaseIdentifiers(char* out) = 0;
  virtual HRESULT StoresMixedCaseIdentifiers(char* out) = 0;                      // 24
  virtual HRESULT SupportsMixedCaseQuotedIdentifiers(char* out) = 0;
  virtual HRESULT StoresUpperCaseQuotedIdentifiers(char* out) = 0;
  virtual HRESULT StoresLowerCaseQuotedIdentifiers(char* out) = 0;
  virtual HRESULT StoresMixedCaseQuotedIdentifiers(char* out) = 0;                // 28
  virtual HRESULT GetIdentifierQuoteString(char* buffer, unsigned long size) = 0;
  virtual HRESULT GetSQLKeywords(char* buffer, unsigned long size) = 0;
  virtual HRESULT GetNumericFunctions(char* buffer, unsigned long size) = 0;
  virtual HRESULT GetStringFunctions(char* buffer, unsigned long size) = 0;       // 32
  virtual HRESULT GetSystemFunctions(char* buffer, unsigned long size) = 0;
  virtual HRESULT GetTimeDateFunctions(char* buffer, unsigned long size) = 0;
  virtual HRESULT GetSearchStringEscape(char* buffer, unsigned long size) = 0;
  virtual HRESULT GetExtraNameCharacters(char* buffer, unsigned long size) = 0;   // 36
  virtual HRESULT SupportsAlterTableWithAddColumn(char* out) = 0;
  virtual HRESULT SupportsAlterTableWithDropColumn(char* out) = 0;
  virtual HRESULT SupportsColumnAliasing(char* out) = 0;
  virtual HRESULT NullPlusNonNullIsNull(char* out) = 0;                           // 40
  virtual HRESULT SupportsConvert(unsigned long fromType, unsigned long toType, char* out) = 0;
  virtual HRESULT SupportsTableCorrelationNames(char* out) = 0;
  virtual HRESULT SupportsDifferentTableCorrelationNames(char* out) = 0;
  virtual HRESULT SupportsExpressionsInOrderBy(char* out) = 0;                    // 44
  virtual HRESULT SupportsOrderByUnrelated(char* out) = 0;
  virtual HRESULT SupportsGroupBy(char* out) = 0;
  virtual HRESULT SupportsGroupByUnrelated(char* out) = 0;
  virtual HRESULT SupportsGroupByBeyondSelect(char* out) = 0;                     // 48
  virtual HRESULT SupportsLikeEscapeClause(char* out) = 0;
  virtual HRESULT SupportsMultipleResultSets(char* out) = 0;
  virtual HRESULT SupportsMultipleTransactions(char* out) = 0;
  virtual HRESULT SupportsNonNullableColumns(char* out) = 0;                      // 52
  virtual HRESULT SupportsMinimumSQLGrammar(char* out) = 0;
  virtual HRESULT SupportsCoreSQLGrammar(char* out) = 0;
  virtual HRESULT SupportsExtendedSQLGrammar(char* out) = 0;
  virtual HRESULT SupportsANSI92EntryLevelSQL(char* out) = 0;                     // 56
  virtual HRESULT SupportsANSI92IntermediateSQL(char* out) = 0;
  virtual HRESULT SupportsANSI92FullSQL(char* out) = 0;
  virtual HRESULT SupportsIntegrityEnhancementFacility(char* out) = 0;
  virtual HRESULT SupportsOuterJoins(char* out) = 0;                              // 60
  virtual HRESULT SupportsFullOuterJoins(char* out) = 0;
  virtual HRESULT SupportsLimitedOuterJoins(char* out) = 0;
  virtual HRESULT GetSchemaTerm(char* buffer, unsigned long size) = 0;
  virtual HRESULT GetProcedureTerm(char* buffer, unsigned long size) = 0;         // 64
  virtual HRESULT GetCatalogTerm(char* buffer, unsigned long size) = 0;
  virtual HRESULT IsCatalogAtStart(char* out) = 0;
  virtual HRESULT GetCatalogSeparator(char* buffer, unsigned long size) = 0;
  virtual HRESULT SupportsSchemasInDataManipulation(char* out) = 0;               // 68
  virtual HRESULT SupportsSchemasInProcedureCalls(char* out) = 0;
  virtual HRESULT SupportsSchemasInTableDefinitions(char* out) = 0;
  virtual HRESULT SupportsSchemasInIndexDefinitions(char* out) = 0;
  virtual HRESULT SupportsSchemasInPrivilegeDefinitions(char* out) = 0;           // 72
  virtual HRESULT SupportsCatalogsInDataManipulation(char* out) = 0;
  virtual HRESULT SupportsCatalogsInProcedureCalls(char* out) = 0;
  virtual HRESULT SupportsCatalogsInTableDefinitions(char* out) = 0;
  virtual HRESULT SupportsCatalogsInIndexDefinitions(char* out) = 0;              // 76
  virtual HRESULT SupportsCatalogsInPrivilegeDefinitions(char* out) = 0;
  virtual HRESULT SupportsPositionedDelete(char* out) = 0;
  virtual HRESULT SupportsPositionedUpdate(char* out) = 0;
  virtual HRESULT SupportsSelectForUpdate(char* out) = 0;                         // 80
  virtual HRESULT SupportsStoredProcedures(char* out) = 0;
  virtual HRESULT SupportsSubqueriesInComparisons(char* out) = 0;
  virtual HRESULT SupportsSubqueriesInExists(char* out) = 0;
  virtual HRESULT SupportsSubqueriesInIns(char* out) = 0;                         // 84
  virtual HRESULT SupportsSubqueriesInQuantifieds(char* out) = 0;
  virtual HRESULT SupportsCorrelatedSubqueries(char* out) = 0;
  virtual HRESULT SupportsUnion(char* out) = 0;
  virtual HRESULT SupportsUnionAll(char* out) = 0;                                // 88
  virtual HRESULT SupportsOpenCursorsAcrossCommit(char* out) = 0;
  virtual HRESULT SupportsOpenCursorsAcrossRollback(char* out) = 0;
  virtual HRESULT SupportsOpenStatementsAcrossCommit(char* out) = 0;
  virtual HRESULT SupportsOpenStatementsAcrossRollback(char* out) = 0;            // 92
  virtual HRESULT GetMaxBinaryLiteralLength(unsigned long* out) = 0;
  virtual HRESULT GetMaxCharLiteralLength(unsigned long* out) = 0;
  virtual HRESULT GetMaxColumnNameLength(unsigned long* out) = 0;
  virtual HRESULT GetMaxColumnsInGroupBy(unsigned long* out) = 0;                 // 96
  virtual HRESULT GetMaxColumnsInIndex(unsigned long* out) = 0;
  virtual HRESULT GetMaxColumnsInOrderBy(unsigned long* out) = 0;
  virtual HRESULT GetMaxColumnsInSelect(unsigned long* out) = 0;
  virtual HRESULT GetMaxColumnsInTable(unsigned long* out) = 0;                   // 100
  virtual HRESULT GetMaxConnections(unsigned long* out) = 0;
  virtual HRESULT GetMaxCursorNameLength(unsigned long* out) = 0;
  virtual HRESULT GetMaxIndexLength(unsigned long* out) = 0;
  virtual HRESULT GetMaxSchemaNameLength(unsigned long* out) = 0;                 // 104
  virtual HRESULT GetMaxProcedureNameLength(unsigned long* out) = 0;
  virtual HRESULT GetMaxCatalogNameLength(unsigned long* out) = 0;
  virtual HRESULT GetMaxRowSize(unsigned long* out) = 0;
  virtual HRESULT DoesMaxRowSizeIncludeBlobs(char* out) = 0;                      // 108
  virtual HRESULT GetMaxStatementLength(unsigned long* out) = 0;
  virtual HRESULT GetMaxStatements(unsigned long* out) = 0;
  virtual HRESULT GetMaxTableNameLength(unsigned long* out) = 0;
  virtual HRESULT GetMaxTablesInSelect(unsigned long* out) = 0;                   // 112
  virtual HRESULT GetMaxUserNameLength(unsigned long* out) = 0;
  virtual HRESULT GetDefaultTransactionIsolation(unsigned long* out) = 0;
  virtual HRESULT SupportsTransactions(char* out) = 0;
  virtual HRESULT SupportsTransactionIsolationLevel(unsigned long level, char* out) = 0;  // 116
  virtual HRESULT SupportsDataDefinitionAndDataManipulationTransactions(char* out) = 0;
  virtual HRESULT SupportsDataManipulationTransactionsOnly(char* out) = 0;
  virtual HRESULT DataDefinitionCausesTransactionCommit(char* out) = 0;
  virtual HRESULT DataDefinitionIgnoredInTransactions(char* out) = 0;             // 120
  virtual HRESULT GetProcedures(const char* catalog, const char* schemaPattern,
                                const char* procedurePattern, IGXDBResultSet** out) = 0;
  virtual HRESULT GetProcedureColumns(const char* catalog, const char* schemaPattern,
                                      const char* procedurePattern, const char* columnPattern,
                                      IGXDBResultSet** out) = 0;
  virtual HRESULT GetTables(const char* catalog, const char* schemaPattern, const char* tablePattern,
                            const char* const* types, unsigned long typeCount, IGXDBResultSet** out) = 0;
  virtual HRESULT GetSchemas(IGXDBResultSet** out) = 0;                            // 124
  virtual HRESULT GetCatalogs(IGXDBResultSet** out) = 0;
  virtual HRESULT GetTableTypes(IGXDBResultSet** out) = 0;
  virtual HRESULT GetColumns(const char* catalog, const char* schemaPattern, const char* tablePattern,
                             const char* columnPattern, IGXDBResultSet** out) = 0;
  virtual HRESULT GetColumnPrivileges(const char* catalog, const char* schema, const char* table,
                                      const char* columnPattern, IGXDBResultSet** out) = 0;  // 128
  virtual HRESULT GetTablePrivileges(const char* catalog, const char* schemaPattern,
                                     const char* tablePattern, IGXDBResultSet** out) = 0;
  virtual HRESULT GetBestRowIdentifier(const char* catalog, const char* schema, const char* table,
                                       unsigned long scope, char nullable, IGXDBResultSet** out) = 0;
  virtual HRESULT GetVersionColumns(const char* catalog, const char* schema, const char* table,
                                    IGXDBResultSet** out) = 0;
  virtual HRESULT GetPrimaryKeys(const char* catalog, const char* schema, const char* table,
                                 IGXDBResultSet** out) = 0;                        // 132
  virtual HRESULT GetImportedKeys(const char* catalog, const char* schema, const char* table,
                                  IGXDBResultSet** out) = 0;
  virtual HRESULT GetExportedKeys(const char* catalog, const char* schema, const char* table,
                                  IGXDBResultSet** out) = 0;
  virtual HRESULT GetCrossReference(const char* primaryCatalog, const char* primarySchema,
                                    const char* primaryTable, const char* foreignCatalog,
                                    const char* foreignSchema, const char* foreignTable,
                                    IGXDBResultSet** out) = 0;
  virtual HRESULT GetTypeInfo(IGXDBResultSet** out) = 0;                           // 136
  virtual HRESULT GetIndexInfo(const char* catalog, const char* schema, const char* table, char unique,
                               char approximate, IGXDBResultSet** out) = 0;
  virtual HRESULT SupportsResultSetType(unsigned long type, char* out) = 0;
  virtual HRESULT SupportsResultSetConcurrency(unsigned long type, unsigned long concurrency,
                                               char* out) = 0;
  virtual HRESULT OwnUpdatesAreVisible(unsigned long type, char* out) = 0;         // 140
  virtual HRESULT OwnDeletesAreVisible(unsigned long type, char* out) = 0;
  virtual HRESULT OwnInsertsAreVisible(unsigned long type, char* out) = 0;
  virtual HRESULT OthersUpdatesAreVisible(unsigned long type, char* out) = 0;
  virtual HRESULT OthersDeletesAreVisible(unsigned long type, char* out) = 0;      // 144
  virtual HRESULT OthersInsertsAreVisible(unsigned long type, char* out) = 0;
  virtual HRESULT UpdatesAreDetected(unsigned long type, char* out) = 0;
  virtual HRESULT DeletesAreDetected(unsigned long type, char* out) = 0;
  virtual HRESULT InsertsAreDetected(unsigned long type, char* out) = 0;           // 148
  virtual HRESULT SupportsBatchUpdates(char* out) = 0;
  virtual HRESULT GetUDTs(const char* catalog, const char* schemaPattern, const char* typePattern,
                          IGXDBResultSet** out) = 0;
  // The connection the metadata belongs to.
  virtual HRESULT GetConnection(IGXDBConnection** out) = 0;                        // 151

 protected:
  ~IGXDBDatabaseMetaData() = default;
};

// The error chain of an object of the family; slots 4-7 are IGXError's. It is
// read from its current error: the getters describe the current error,
// GetNextError moves on, SetNextError adds an error in front of the current
// one and makes it current (so a chain is read newest first), GetErrorCount
// counts the errors from the current one on, and Clear empties the chain.
struct IGXDBError : IGXError {
  virtual HRESULT GetErrorSeverity(unsigned long* out) = 0;
  // The SQL state, at most 10 characters; empty when none was given.
  virtual HRESULT GetState(char* buffer, unsigned long size) = 0;
  virtual HRESULT GetNextError() = 0;
  virtual HRESULT SetNextError(unsigned long severity, const char* state, const char* message, int code) = 0;
  virtual HRESULT GetErrorCount(unsigned long* out) = 0;
  virtual HRESULT Clear() = 0;

 protected:
  ~IGXDBError() = default;
};

// A long column read as a stream of pieces.
enum : unsigned long {
  GX_JDBC_STREAM_ASCII = 1,
  GX_JDBC_STREAM_BINARY = 2,
};
struct IGXDBStream : IGXObject {
  virtual HRESULT Close() = 0;
  // The next piece; GXE_JDBC_NOMOREDATA when the column has no more data
  // (the end, not a failure).
  virtual HRESULT GetBuffer(IGXBuffer** out) = 0;
  // Whether the stream was made for text or for bytes (GX_JDBC_STREAM_*).
  virtual HRESULT GetType(unsigned long* out) = 0;

 protected:
  ~IGXDBStream() = default;
};

// One connection property a driver expects, as IGXDBDriver::GetPropertyInfo
// lists them: each is stored under its name as a value of type 24 (a plain
// pointer) to a record that the driver object owns for its life.
struct GXDBPropertyInfo {
  char name[64];
  char description[1024];
  char required;  // 1 required, 0 optional
  // The value and the choices of the property; left empty.
  char* value;
  char** choices;
  unsigned long choiceCount;
};

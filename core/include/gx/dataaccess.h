// The classic data-access family: the interfaces that the front end
// (libdataaccess, registered as "IID_IGXModuleData") and the driver modules
// both implement, the driver tables, operation flags and the result codes of
// facility 0x16 (message database "gxdata").
//
// Every operation returns a result code, 0 for success; an out-parameter
// receives an interface with one reference for the caller. Every object of
// the family that can fail also answers IGXError with the error of its last
// failed operation.
#pragma once

#include <cstdint>

#include "gx/error.h"
#include "gx/iids.h"
#include "gx/module.h"
#include "gx/results.h"
#include "gx/types.h"
#include "gx/unknown.h"

struct IGXBuffer;
struct IGXOrder;
struct IGXValList;

// {2F507200-60D5-11CF-96FB-0020AFED9A65}
inline constexpr GUID CLSID_GXModuleData_Basic =
    GX_GUID(0x2F507200, 0x60D5, 0x11CF, 0x96, 0xFB, 0x00, 0x20, 0xAF, 0xED, 0x9A, 0x65);

// Context name of the front end's module object.
inline constexpr const char* GX_DATA_MODULE_NAME = "IID_IGXModuleData";

// ---------------------------------------------------------------------------
// Drivers. A driver is named by a one-bit id, so that a set of drivers is a
// mask. The index into the three tables below is the driver index that the
// configuration and the administration commands use.

enum : unsigned long {
  GX_DA_DRIVER_ODBC = 1,
  GX_DA_DRIVER_ORACLE_OCI = 16,
  GX_DA_DRIVER_SYBASE_CTLIB = 32,
  GX_DA_DRIVER_INFORMIX_CLI = 128,
  GX_DA_DRIVER_DB2_CLI = 256,
};
// CreateConn's driver argument that asks for the driver of the data source
// named by the "DSN" property (0 means the same).
constexpr unsigned long GX_DA_DRIVER_FROM_DSN = 0x8001;

constexpr unsigned GX_DA_DRIVER_COUNT = 5;
inline constexpr unsigned long GX_DA_SUPPORTED_DRIVERS[GX_DA_DRIVER_COUNT] = {1, 16, 32, 128, 256};
inline constexpr const char* GX_DA_SUPPORTED_DRIVER_NAMES[GX_DA_DRIVER_COUNT] = {
    "ODBC", "ORACLE_OCI", "SYBASE_CTLIB", "INFORMIX_CLI", "DB2_CLI"};
inline constexpr uint16_t GX_DA_SUPPORTED_DRIVER_DLMIDS[GX_DA_DRIVER_COUNT] = {27, 41, 49, 27, 27};

// The index of a driver id in the tables, or -1.
constexpr int GXDriverIndex(unsigned long id) {
  for (unsigned i = 0; i < GX_DA_DRIVER_COUNT; ++i)
    if (GX_DA_SUPPORTED_DRIVERS[i] == id) return static_cast<int>(i);
  return -1;
}

// Operation flags (the first argument of the connection, table and query
// operations). Other bits go to the driver unchanged.
constexpr unsigned long GX_DA_EXEC_ASYNC = 1;     // through the driver's IGXAsyncDAEOp; no transaction
constexpr unsigned long GX_DA_BUFFER_ROWS = 2;    // the ODBC driver buffers the rows
constexpr unsigned long GX_DA_UNSHARED_CONN = 4;  // only a physical connection no one else holds
// CloseConn's flag: drop the physical connections but keep the connection open.
constexpr unsigned long GX_DA_CLOSE_KEEPOPEN = 1;

// The flags word of the asynchronous operations: the operation flags with the
// driver id shifted in above the two low bits.
constexpr unsigned long GXAsyncFlags(unsigned long flags, unsigned long driverId) {
  return flags | driverId * 4;
}

// FetchNext and MoveTo: no further row.
constexpr HRESULT GX_DA_NOMOREROWS = 38;

// Column data types (tagGXDBTYPE).
enum : unsigned long {
  GXDT_NONE = 0,
  GXDT_BINARY = 1,
  GXDT_DATETIME = 2,  // tagGXDATETIME
  GXDT_DATE = 3,      // tagGXDATETIME, the time fields unused
  GXDT_TIME = 4,      // tagGXDATETIME, the date fields unused
  GXDT_DOUBLE = 5,
  GXDT_INT = 6,       // signed 32-bit
  GXDT_TEXT = 7,
};
using tagGXDBTYPE = unsigned long;

// A date and time as result sets hand it out: eight signed 16-bit fields, 16
// bytes. A converter that lacks a field sets it to -1.
struct tagGXDATETIME {
  int16_t year;    // e.g. 2024; 0 when unset
  int16_t month;   // 1-12
  int16_t day;     // 1-31
  int16_t hour;    // 0-23
  int16_t minute;
  int16_t second;
  int16_t millisecond;
  int16_t zone;    // hours west of UTC
};
static_assert(sizeof(tagGXDATETIME) == 16, "tagGXDATETIME must be 16 bytes");

// Result codes of facility 0x16.
constexpr HRESULT GXE_DA_NOTCOMPLETE = 0x80160001;    // an asynchronous result is not complete yet
constexpr HRESULT GXE_DA_CLOSED = 0x80160002;         // the logical connection is closed
constexpr HRESULT GXE_DA_BINDFAILED = 0x80160003;     // the binder could not create the driver module
constexpr HRESULT GXE_DA_NOTADRIVER = 0x80160004;     // the object made does not answer IGXModuleData
constexpr HRESULT GXE_DA_DRIVERINIT = 0x80160005;     // the driver module's Init failed
constexpr HRESULT GXE_DA_NODRIVER = 0x80160006;       // the table's connection has no driver module
constexpr HRESULT GXE_DA_BADCLASSID = 0x80160008;     // the configured class id is no GUID, or the null GUID
constexpr HRESULT GXE_DA_NOCLASSID = 0x80160009;      // no class id is configured for the driver
constexpr HRESULT GXE_DA_DRIVERZERO = 0x8016000A;     // driver id 0
constexpr HRESULT GXE_DA_NOPHYSCONN = 0x8016000B;     // no physical connection could be had
constexpr HRESULT GXE_DA_ASYNCINTRANS = 0x8016000C;   // an asynchronous operation inside a transaction

// Message ids of "gxdata".
constexpr unsigned long GXM_DA_LOWBAND = 0x80160064;        // driver id: PRIORITY 0, low band
constexpr unsigned long GXM_DA_HIGHBAND = 0x80160065;       // driver id: PRIORITY 100 or more, high band
constexpr unsigned long GXM_DA_SLOTTAKEN = 0x80160066;      // driver id, id in the slot, slot less 20
constexpr unsigned long GXM_DA_UNKNOWNDRIVER = 0x80160069;  // driver name, data source
constexpr unsigned long GXM_DA_NODSN = 0x8016006A;          // no "DSN" property
constexpr unsigned long GXM_DA_DSNNOTSET = 0x8016006B;      // data source: not configured, ODBC used
constexpr unsigned long GXM_DA_NOCONNECTION = 0x8016006C;   // no driver made the connection
constexpr unsigned long GXM_DA_NORESERVE = 0x8016006D;      // no physical connection to reserve
constexpr unsigned long GXM_DA_NOSLOT = 0x8016006E;         // no free priority slot
constexpr unsigned long GXM_DA_BADPRIORITY = 0x8016006F;    // driver id, priority: a negative PRIORITY, left out

// Configuration keys, relative to the engine's instance key.
inline constexpr const char* GX_DA_DRIVERS_KEY = "DAE\\DRIVERS\\%lu";  // NAME, GUID, PRIORITY
inline constexpr const char* GX_DA_DATASOURCES_KEY = "DAE\\DATASOURCES";

// ---------------------------------------------------------------------------
// Interfaces, in slot order.

struct IGXTable;
struct IGXResultSet;

// The transaction object that application code passes to the data-access
// operations. Its operations belong to the transaction module; the front end
// compares transactions by identity and passes them to the drivers.
// A transaction as the application sees it (libtranscoord's). Begin starts
// it once; Commit runs the registered resource's vote and completion
// (`flags` unused, `out` cleared when given); codes GXE_NOTAVAILABLE for a
// transaction in the wrong state or one that ended rolled back.
struct IGXTrans : IGXObject {
  virtual HRESULT Begin() = 0;
  virtual HRESULT Commit(unsigned long flags, IGXObject** out) = 0;
  virtual HRESULT Rollback() = 0;
  // Transactions do not nest: always GXE_NOTAVAILABLE, *out null.
  virtual HRESULT CreateTrans(IGXTrans** out) = 0;

 protected:
  ~IGXTrans() = default;
};

// A classic query: nine optional texts. A getter hands out the clause's
// buffer (its text with the terminating zero); a clause that is not set gives
// 0 and leaves *out as it was. A setter copies the text; null clears the
// clause (for the fields: sets "*").
struct IGXQuery : IGXObject {
  virtual HRESULT GetName(char* buffer, unsigned long size) = 0;
  virtual HRESULT SetName(const char* name) = 0;
  virtual HRESULT GetTables(IGXBuffer** out) = 0;
  virtual HRESULT SetTables(const char* text) = 0;
  virtual HRESULT GetFields(IGXBuffer** out) = 0;
  virtual HRESULT SetFields(const char* text) = 0;
  virtual HRESULT GetWhere(IGXBuffer** out) = 0;
  virtual HRESULT SetWhere(const char* text) = 0;
  virtual HRESULT GetOrderBy(IGXBuffer** out) = 0;
  virtual HRESULT SetOrderBy(const char* text) = 0;
  virtual HRESULT GetGroupBy(IGXBuffer** out) = 0;
  virtual HRESULT SetGroupBy(const char* text) = 0;
  virtual HRESULT GetHaving(IGXBuffer** out) = 0;
  virtual HRESULT SetHaving(const char* text) = 0;
  virtual HRESULT GetSQL(IGXBuffer** out) = 0;
  virtual HRESULT SetSQL(const char* text) = 0;
  // The join condition that a hierarchical query sets on a child query.
  virtual HRESULT GetJoin(IGXBuffer** out) = 0;
  virtual HRESULT SetJoin(const char* text) = 0;
  // The copy operations of IGXCopy, which a query also answers.
  virtual HRESULT Copy(unsigned long flags, IGXObject** out) = 0;
  virtual HRESULT CopyDeep(unsigned long flags, IGXObject** out) = 0;

 protected:
  ~IGXQuery() = default;
};

struct IGXColumn : IGXObject {
  virtual HRESULT GetTable(IGXTable** out) = 0;
  virtual HRESULT GetName(char* buffer, unsigned long size) = 0;
  // A tagGXDBTYPE value.
  virtual HRESULT GetType(unsigned long* out) = 0;
  virtual HRESULT GetSize(unsigned long* out) = 0;
  virtual HRESULT GetScale(unsigned long* out) = 0;
  virtual HRESULT GetPrecision(unsigned long* out) = 0;
  virtual HRESULT GetNullsAllowed(char* out) = 0;

 protected:
  ~IGXColumn() = default;
};

// Rows of an executed query; column ordinals start at 1. Drivers hand a
// result set out on its first row; FetchNext and MoveTo answer 38 when there
// is no such row.
struct IGXResultSet : IGXObject {
  virtual HRESULT GetOrder(IGXOrder** out) = 0;
  virtual HRESULT CancelOrder(IGXOrder* order) = 0;
  virtual HRESULT GetStatus(unsigned long* out) = 0;
  virtual HRESULT GetRowNumber(unsigned long* out) = 0;
  virtual HRESULT FetchNext() = 0;
  virtual HRESULT MoveTo(unsigned long row) = 0;
  virtual HRESULT RowCount(unsigned long* out) = 0;
  virtual HRESULT GetNumColumns(unsigned long* out) = 0;
  virtual HRESULT GetValue(const char* column, char* buffer, unsigned long size) = 0;
  virtual HRESULT GetValueBuff(const char* column, IGXBuffer** out) = 0;
  virtual HRESULT GetValueByOrd(unsigned long ordinal, char* buffer, unsigned long size) = 0;
  virtual HRESULT GetValueBuffByOrd(unsigned long ordinal, IGXBuffer** out) = 0;
  virtual HRESULT GetValuePieceByOrd(unsigned long ordinal, IGXBuffer** out, unsigned long pieceSize,
                                     unsigned long* length) = 0;
  virtual HRESULT EnumColumns(IGXColumn** out) = 0;
  virtual HRESULT EnumColumnReset() = 0;
  virtual HRESULT GetColumn(const char* column, IGXColumn** out) = 0;
  virtual HRESULT GetColumnByOrd(unsigned long ordinal, IGXColumn** out) = 0;
  virtual HRESULT GetColumnOrdinal(const char* column, unsigned long* out) = 0;
  virtual HRESULT GetValueSize(unsigned long ordinal, unsigned long* out) = 0;
  virtual HRESULT Close(unsigned long flags) = 0;
  virtual HRESULT GetValueInt(unsigned long ordinal, unsigned long* out) = 0;
  virtual HRESULT GetValueDouble(unsigned long ordinal, double* out) = 0;
  virtual HRESULT GetValueString(unsigned long ordinal, char* buffer, unsigned long size) = 0;
  virtual HRESULT GetValueDateString(unsigned long ordinal, char* buffer, unsigned long size) = 0;
  virtual HRESULT GetValueText(unsigned long ordinal, char* buffer, unsigned long size) = 0;
  virtual HRESULT GetValueTextPiece(unsigned long ordinal, unsigned long pieceSize, char* buffer,
                                    unsigned long size) = 0;
  virtual HRESULT GetValueBinary(unsigned long ordinal, unsigned char* buffer, unsigned long size) = 0;
  virtual HRESULT GetValueBinaryPiece(unsigned long ordinal, unsigned long pieceSize,
                                      unsigned char* buffer, unsigned long size) = 0;
  virtual HRESULT WasNull(unsigned long ordinal, char* out) = 0;
  virtual HRESULT Flush() = 0;

 protected:
  ~IGXResultSet() = default;
};

// A tree of result sets; the first argument of each operation names a node.
struct IGXHierResultSet : IGXObject {
  virtual HRESULT GetRowNumber(const char* node, unsigned long* out) = 0;
  virtual HRESULT MoveNext(const char* node) = 0;
  virtual HRESULT MoveTo(const char* node, unsigned long row) = 0;
  virtual HRESULT Count(const char* node, unsigned long* out) = 0;
  virtual HRESULT GetValue(const char* node, const char* column, char* out, unsigned long size) = 0;
  virtual HRESULT GetValueBuff(const char* node, const char* column, IGXBuffer** out) = 0;
  virtual HRESULT GetValueInt(const char* node, const char* column, unsigned long* out) = 0;
  virtual HRESULT GetValueDouble(const char* node, const char* column, double* out) = 0;
  virtual HRESULT GetValueString(const char* node, const char* column, char* out,
                                 unsigned long size) = 0;
  virtual HRESULT GetValueDateString(const char* node, const char* column, char* out,
                                     unsigned long size) = 0;
  virtual HRESULT GetColumn(const char* node, const char* column, IGXColumn** out) = 0;
  virtual HRESULT GetColumnByOrd(const char* node, unsigned long ordinal, IGXColumn** out) = 0;
  virtual HRESULT GetResultSet(const char* node, IGXResultSet** out) = 0;

 protected:
  ~IGXHierResultSet() = default;
};

struct IGXPreparedQuery : IGXObject {
  virtual HRESULT SetParams(unsigned long flags, IGXValList* parameters) = 0;
  virtual HRESULT Execute(unsigned long flags, IGXValList* parameters, IGXTrans* trans,
                          IGXValList* properties, IGXResultSet** out) = 0;

 protected:
  ~IGXPreparedQuery() = default;
};

// A stored procedure call; its first operations are IGXPreparedQuery's.
struct IGXCallableStmt : IGXPreparedQuery {
  virtual HRESULT GetParams(unsigned long flags, IGXValList** out) = 0;
  virtual HRESULT ExecuteMultipleRS(unsigned long flags, IGXValList* parameters, IGXTrans* trans,
                                    IGXValList* properties) = 0;
  virtual HRESULT GetMoreResults(char* out) = 0;
  virtual HRESULT GetResultSet(IGXResultSet** out) = 0;
  virtual HRESULT GetRowCount(long* out) = 0;
  virtual HRESULT Close() = 0;

 protected:
  ~IGXCallableStmt() = default;
};

struct IGXSequence : IGXObject {
  virtual HRESULT GetNext(unsigned long* out) = 0;
  virtual HRESULT GetCurrent(unsigned long* out) = 0;
  virtual HRESULT Drop() = 0;

 protected:
  ~IGXSequence() = default;
};

// Answered by a connection.
struct IGXSequenceMgr : IGXObject {
  virtual HRESULT CreateSequence(const char* name, const char* column, unsigned long start,
                                 unsigned long increment, const char* options, IGXSequence** out) = 0;
  virtual HRESULT GetSequence(const char* name, const char* column, IGXSequence** out) = 0;

 protected:
  ~IGXSequenceMgr() = default;
};

// A logical connection of the front end, or a physical connection of a driver.
struct IGXDataConn : IGXObject {
  virtual HRESULT SetConnProps(IGXValList* properties) = 0;
  virtual HRESULT GetConnProps(IGXValList** out) = 0;
  virtual HRESULT GetDriver(unsigned long* out) = 0;
  virtual HRESULT GetConnInfo(IGXValList** out) = 0;
  virtual HRESULT GetTable(const char* name, IGXTable** out) = 0;
  virtual HRESULT GetTables(const char* qualifier, const char* owner, const char* pattern,
                            IGXValList** out) = 0;
  virtual HRESULT ExecuteQuery(unsigned long flags, IGXQuery* query, IGXTrans* trans,
                               IGXValList* parameters, IGXResultSet** out) = 0;
  virtual HRESULT PrepareQuery(unsigned long flags, IGXQuery* query, IGXTrans* trans,
                               IGXValList* parameters, IGXPreparedQuery** out) = 0;
  virtual HRESULT CloseConn(unsigned long flags) = 0;
  virtual HRESULT PrepareCall(unsigned long flags, IGXQuery* query, IGXTrans* trans,
                              IGXValList* parameters, IGXCallableStmt** out) = 0;
  virtual HRESULT CreateTrigger(const char* table, const char* name, const char* rowClause,
                                const char* eventClause, const char* body) = 0;
  virtual HRESULT EnableTrigger(const char* table, const char* name) = 0;
  virtual HRESULT DisableTrigger(const char* table, const char* name) = 0;
  virtual HRESULT DropTrigger(const char* table, const char* name) = 0;
  virtual HRESULT ReserveResource(unsigned long flags, IGXValList* list) = 0;
  virtual HRESULT FreeResource(unsigned long flags, IGXValList* list) = 0;

 protected:
  ~IGXDataConn() = default;
};

struct IGXTable : IGXObject {
  virtual HRESULT GetDataConn(IGXDataConn** out) = 0;
  virtual HRESULT GetName(char* buffer, unsigned long size) = 0;
  virtual HRESULT EnumColumns(IGXColumn** out) = 0;
  virtual HRESULT EnumColumnReset() = 0;
  virtual HRESULT GetNumColumns(unsigned long* out) = 0;
  virtual HRESULT GetColumn(const char* name, IGXColumn** out) = 0;
  virtual HRESULT GetColumnByOrd(unsigned long ordinal, IGXColumn** out) = 0;
  virtual HRESULT GetColumnOrdinal(const char* name, unsigned long* out) = 0;
  virtual HRESULT SetValByOrd(unsigned long ordinal, const char* value, unsigned long length) = 0;
  virtual HRESULT SetVal(const char* name, const char* value, unsigned long length) = 0;
  virtual HRESULT SetValPieceByOrd(unsigned long ordinal, IGXBuffer* piece, unsigned long length) = 0;
  virtual HRESULT AllocRow() = 0;
  virtual HRESULT AddRow(unsigned long flags, IGXTrans* trans) = 0;
  // The condition is SQL text placed after WHERE.
  virtual HRESULT UpdateRow(unsigned long flags, const char* condition, IGXTrans* trans) = 0;
  virtual HRESULT DeleteRow(unsigned long flags, const char* condition, IGXTrans* trans) = 0;
  virtual HRESULT GetType(unsigned long* out) = 0;
  virtual HRESULT SetValueString(unsigned long ordinal, const char* text) = 0;
  virtual HRESULT SetValueInt(unsigned long ordinal, unsigned long value) = 0;
  virtual HRESULT SetValueDouble(unsigned long ordinal, double value) = 0;
  virtual HRESULT SetValueDateString(unsigned long ordinal, const char* text) = 0;
  virtual HRESULT SetValueText(unsigned long ordinal, const char* text, unsigned long offset,
                               unsigned long length) = 0;
  virtual HRESULT SetValueTextPiece(unsigned long ordinal, const char* text, unsigned long offset,
                                    unsigned long length) = 0;
  virtual HRESULT SetValueBinary(unsigned long ordinal, const unsigned char* bytes,
                                 unsigned long offset, unsigned long length) = 0;
  virtual HRESULT SetValueBinaryPiece(unsigned long ordinal, const unsigned char* bytes,
                                      unsigned long offset, unsigned long length) = 0;

 protected:
  ~IGXTable() = default;
};

// A driver table's row writes on a physical connection of the same driver.
struct IGXTableOps : IGXObject {
  virtual HRESULT AddRow(unsigned long flags, IGXTrans* trans, IGXDataConn* connection) = 0;
  virtual HRESULT UpdateRow(unsigned long flags, const char* condition, IGXTrans* trans,
                            IGXDataConn* connection) = 0;
  virtual HRESULT DeleteRow(unsigned long flags, const char* condition, IGXTrans* trans,
                            IGXDataConn* connection) = 0;

 protected:
  ~IGXTableOps() = default;
};

// A data module: the front end or a driver. Init and Uninit are IGXModule's.
struct IGXModuleData : IGXModule {
  virtual HRESULT CreateQuery(IGXQuery** out) = 0;
  virtual HRESULT CreateConn(unsigned long flags, unsigned long driver, IGXValList* properties,
                             IGXDataConn** out) = 0;
  // One entry per usable driver: key the name, value the id (type 19).
  virtual HRESULT GetDrivers(IGXValList** out) = 0;
  virtual HRESULT DriverSupported(unsigned long driver, unsigned long* out) = 0;
  virtual HRESULT GetDataSources(unsigned long flags, unsigned long driver, IGXValList** out) = 0;

 protected:
  ~IGXModuleData() = default;
};

// Answered by a driver module that runs operations on threads of its own.
// The flags word is GXAsyncFlags(flags, driver id). AsyncQuery writes the
// driver result set into *resultSet when the query has run, and the order
// at once; both point into the owner (the front end's result set).
struct IGXAsyncDAEOp : IGXObject {
  virtual HRESULT AsyncQuery(unsigned long flags, IGXQuery* query, IGXValList* connProps,
                             IGXValList* parameters, IGXObject* owner, IGXResultSet** resultSet,
                             IGXOrder** order) = 0;
  virtual HRESULT AsyncInsert(unsigned long flags, IGXValList* connProps, IGXTable* table) = 0;
  virtual HRESULT AsyncUpdate(unsigned long flags, IGXValList* connProps, IGXTable* table,
                              const char* condition) = 0;
  virtual HRESULT AsyncDelete(unsigned long flags, IGXValList* connProps, IGXTable* table,
                              const char* condition) = 0;

 protected:
  ~IGXAsyncDAEOp() = default;
};

// The front end's error object: an IGXError that keeps a code text of at
// most 9 characters and a message of at most 255, both cut to `length` too.
struct IGXDataError : IGXError {
  virtual HRESULT SetCode(const char* text, unsigned long length) = 0;
  virtual HRESULT SetMessage(const char* text, unsigned long length) = 0;

 protected:
  ~IGXDataError() = default;
};

// Sizes of the error object's texts, with their terminating zero.
constexpr unsigned long GX_DA_ERRCODE_SIZE = 10;
constexpr unsigned long GX_DA_ERRMSG_SIZE = 256;

// ---------------------------------------------------------------------------
// Exported by libdataaccess.

// Copies the error code and message of `source` (when it answers IGXError)
// into `target` (when given); a source without IGXError leaves the target as
// it was.
extern "C" void GXSaveError(IGXObject* source, IGXDataError* target);

// Query files (libqueryloader, registered as "IID_IGXModuleLoadQuery" and
// "IID_IGXDataConnSetFactory"): named SQL queries that AppLogics load by file
// and query name, with ":name" parameters filled from a value list, and whole
// files loaded as hierarchical queries (gx/hierdata.h) whose sections run on
// the connections of a data connection set.
//
// A file holds sections:
//
//   query customers
//     SELECT id, name FROM customers WHERE region = :region
//   query orders
//     SELECT * FROM orders
//   join orders to parent customers where orders.cust_id = customers.id
//
// "/* */" and "//" comments are removed (not inside SQL literals); a line
// whose first word begins with "query" or "join" (any case) starts a header
// or a join clause. Section names are compared with case.
//
// Messages go to "gxloadq" (facility 0x34), severity 4.
#pragma once

#include "gx/dataaccess.h"
#include "gx/hierdata.h"
#include "gx/iids.h"
#include "gx/module.h"
#include "gx/module_glue.h"
#include "gx/results.h"
#include "gx/unknown.h"

struct IGXValList;

// {99DF29F0-2A43-11D1-B6C2-0060082BEECF}
inline constexpr GUID CLSID_GXModuleLoadQuery_Basic =
    GX_GUID(0x99DF29F0, 0x2A43, 0x11D1, 0xB6, 0xC2, 0x00, 0x60, 0x08, 0x2B, 0xEE, 0xCF);

inline constexpr const char* GX_LOADQUERY_MODULE_NAME = "IID_IGXModuleLoadQuery";
inline constexpr const char* GX_DATACONNSET_FACTORY_NAME = "IID_IGXDataConnSetFactory";

// Names to connections; a section of a file loaded as a hierarchical query
// runs on the connection stored under its name (sections without one are
// left out).
struct IGXDataConnSet : IGXObject {
  virtual HRESULT AddConn(const char* name, IGXDataConn* conn) = 0;
  // *out null (and 0) for a name never added.
  virtual HRESULT GetConn(const char* name, IGXDataConn** out) = 0;
  virtual HRESULT DelConn(const char* name) = 0;

 protected:
  ~IGXDataConnSet() = default;
};

struct IGXDataConnSetFactory : IGXObject {
  virtual HRESULT CreateDataConnSet(unsigned long flags, IGXDataConnSet** out) = 0;

 protected:
  ~IGXDataConnSetFactory() = default;
};

// flags of both loads: 1 the values' single quotes are doubled inside
// single-quoted literals, 2 their double quotes inside double-quoted ones
// (values are always written as values; see the module's README). values
// gives the parameters and, optionally, "CHARSET", the file's character set.
struct IGXModuleLoadQuery : IGXModule {
  virtual HRESULT LoadHierQuery(const char* file, IGXDataConnSet* connections, unsigned long flags,
                                IGXValList* values, IGXHierQuery** out) = 0;
  virtual HRESULT LoadQuery(const char* file, const char* queryName, unsigned long flags, IGXValList* values,
                            IGXQuery** out) = 0;

 protected:
  ~IGXModuleLoadQuery() = default;
};

// A new empty connection set with the caller's one reference, or null.
extern "C" GX_EXPORT IGXDataConnSet* GXCreateDataConnSet();

// Result code: no query file of that name was found.
constexpr HRESULT GXE_LQ_NOTFOUND = 0x80340001;

// Message ids of "gxloadq".
constexpr unsigned long GXM_LQ_NOPATH = 0x80340002;      // QUERY\PATH cannot be read
constexpr unsigned long GXM_LQ_NOTFOUND = 0x80340003;    // file name, PATH value
constexpr unsigned long GXM_LQ_NOINFO = 0x80340004;      // path
constexpr unsigned long GXM_LQ_UNREADABLE = 0x80340005;  // path: empty, cannot be opened or read
constexpr unsigned long GXM_LQ_NOHEADER = 0x80340006;    // file text from the current position
constexpr unsigned long GXM_LQ_NOSQL = 0x80340007;       // file text from the current position
constexpr unsigned long GXM_LQ_BADJOIN = 0x80340008;     // file text from the current position

// Bounds of a query file: its bytes, its sections, a parameter name.
constexpr unsigned long GX_LQ_FILE_MAX = 16ul << 20;
constexpr size_t GX_LQ_SECTIONS_MAX = 10000;
constexpr size_t GX_LQ_PARAM_NAME_MAX = 254;

// Hierarchical queries (libhierdata, registered as "IID_IGXModuleDataProcess"):
// trees of classic queries in which every child query runs again for each
// row its parent is on, with the parent's column values written into the
// child's join text. Executing one gives an IGXHierResultSet
// (gx/dataaccess.h), which also answers IGXTemplateData, so that nested
// tiles of a template walk the tree.
//
// A join condition names the parent's columns as "parent.column" and the
// child's own as "child.column": "orders.cust_id = customers.id" on the node
// orders under customers runs, for a customer row whose id is 42, with the
// join text "cust_id = 42". Parent values are written as SQL values, never
// as SQL text: a number column's value only when it is a number, any other
// value as a quoted literal (or, where the condition quotes the reference
// itself, '!name', with its quotes doubled).
//
// Messages go to "gxdatap" (facility 0x17), severity 2.
#pragma once

#include "gx/dataaccess.h"
#include "gx/iids.h"
#include "gx/module.h"
#include "gx/results.h"
#include "gx/unknown.h"

struct IGXValList;

// {2F507300-60D5-11CF-96FB-0020AFED9A65}
inline constexpr GUID CLSID_GXModuleDataP_Basic =
    GX_GUID(0x2F507300, 0x60D5, 0x11CF, 0x96, 0xFB, 0x00, 0x20, 0xAF, 0xED, 0x9A, 0x65);

inline constexpr const char* GX_DATAP_MODULE_NAME = "IID_IGXModuleDataProcess";

// A prepared hierarchical query; no module makes one.
struct IGXHierPreparedQuery : IGXObject {
 protected:
  ~IGXHierPreparedQuery() = default;
};

struct IGXHierQuery : IGXObject {
  // Adds a named query on its connection under the parent of that name
  // (null or "": a top-level query), with its join condition. Parents are
  // added before their children; names are unique.
  virtual HRESULT AddQuery(IGXQuery* query, IGXDataConn* conn, const char* name, const char* parent,
                           const char* join) = 0;
  // Removes the named query and everything below it from the tree.
  virtual HRESULT DelQuery(const char* name) = 0;
  // Runs the tree: every top-level query, and each child for its parent's
  // first row. The two numbers are not read.
  virtual HRESULT Execute(unsigned long flags, unsigned long flags2, IGXValList* values,
                          IGXHierResultSet** out) = 0;
  // Not offered: *out null and 0x80240011.
  virtual HRESULT Prepare(unsigned long flags, IGXValList* values, IGXHierPreparedQuery** out) = 0;

 protected:
  ~IGXHierQuery() = default;
};

struct IGXModuleDataProcess : IGXModule {
  // A new empty hierarchical query with the caller's reference.
  virtual HRESULT CreateHierQuery(IGXHierQuery** out) = 0;

 protected:
  ~IGXModuleDataProcess() = default;
};

// Deepest tree a hierarchical query takes (the root not counted): a query
// added further down is refused with 0x80240011.
constexpr unsigned GX_HIER_MAX_DEPTH = 64;
// A join text (the query's own text, " AND ", the condition with its values)
// fits in this many characters; a longer one leaves its node empty.
constexpr size_t GX_HIER_JOIN_MAX = 511;
// Node names are at most this many bytes for the "name." prefixes of a
// condition; a longer name leaves the node's joins empty.
constexpr size_t GX_HIER_PREFIX_MAX = 198;

// Message ids of "gxdatap"; the argument, where there is one, is the name of
// the operation.
constexpr unsigned long GXM_DP_NOQUERY = 0x80170001;        // a query or child element is missing
constexpr unsigned long GXM_DP_NONAME = 0x80170002;         // an element name is missing or empty
constexpr unsigned long GXM_DP_NOCONN = 0x80170003;         // a connection is missing
constexpr unsigned long GXM_DP_NONODENAME = 0x80170004;     // a query or node name is missing or empty
constexpr unsigned long GXM_DP_DELNONAME = 0x80170005;      // DelQuery without a name
constexpr unsigned long GXM_DP_NOOUT = 0x80170006;          // a result out-pointer is missing
constexpr unsigned long GXM_DP_AHEADNOOUT = 0x80170007;     // ResolveAhead without an out-pointer
constexpr unsigned long GXM_DP_ROWNOOUT = 0x80170008;       // GetRowNumber without an out-pointer
constexpr unsigned long GXM_DP_COUNTNOOUT = 0x80170009;     // Count without an out-pointer
constexpr unsigned long GXM_DP_COLUMNNOOUT = 0x8017000a;    // GetColumn(ByOrd) without an out-pointer
constexpr unsigned long GXM_DP_RSNOOUT = 0x8017000b;        // GetResultSet without an out-pointer
constexpr unsigned long GXM_DP_ROOTHELD = 0x8017000c;       // a result set ends while its root is held
constexpr unsigned long GXM_DP_TDEMPTYNOOUT = 0x8017000d;   // template data IsEmpty without an out-pointer
constexpr unsigned long GXM_DP_TDDETACHED = 0x8017000e;     // template data no longer attached
constexpr unsigned long GXM_DP_TDNONAME = 0x8017000f;       // template data GetValue without a name
constexpr unsigned long GXM_DP_TDVALUENOOUT = 0x80170010;   // template data GetValue without an out-pointer

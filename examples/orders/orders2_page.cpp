#include "orders2_page.h"

#include <cctype>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "driver_kit/param_markers.h"
#include "gx/applogic_support.h"
#include "gx/context.h"
#include "gx/context_functions.h"
#include "gx/data2.h"
#include "gx/gds.h"
#include "gx/queryloader.h"
#include "orders_page.h"

namespace {

using gx::applogic::Fail;
using gx::applogic::Query;

// The per-customer form of the query file's join clause "orders.customer_id
// = customers.id": the orders statement runs once for each customer row,
// with the row's id as its parameter.
constexpr char kOrdersOfCustomer[] = "customer_id = :customer_id";
constexpr unsigned long kCellBytes = 1024;  // the longest column text read

// True when `name` is a section below EXAMPLES\ORDERS, compared exactly.
bool IsSampleSource(IGXContext* context, const std::string& name) {
  if (name.empty() || name.size() > kOrders2MaxSourceName) return false;
  GXPtr<IGXGDSKey> root = GXPtr<IGXGDSKey>::Adopt(GXGDSCurrent(context));
  GXPtr<IGXGDSKey> sources;
  if (!root || root->GetSubKey(kOrdersSection, sources.put()) != GX_OK || !sources) return false;
  char key[kOrders2MaxSourceName + 2];
  for (unsigned long index = 0;; ++index) {
    unsigned long size = sizeof key;
    const HRESULT hr = sources->EnumSubKeys(index, key, &size);
    if (hr == GXE_GDS_TOOSMALL) continue;
    if (hr != GX_OK) return false;
    if (name == key) return true;
  }
}

// `value` as a value of a GXTemplateDataBasic row text.
void AppendRowValue(std::string& row, const char* name, const char* value) {
  if (!row.empty()) row += ';';
  row += name;
  row += '=';
  for (const char* c = value; *c; ++c) {
    if (*c == ';' || *c == '=' || *c == '\\') row += '\\';
    row += *c;
  }
}

// The statement of a query file section, its ":name" markers turned into
// "?" and their names listed in order; `condition`, when given, is added as
// the statement's WHERE clause before its ORDER BY.
struct Statement {
  std::string sql;
  std::vector<std::string> parameters;
};

HRESULT LoadStatement(IGXModuleLoadQuery* loader, const char* section, const char* condition, Statement* out) {
  GXPtr<IGXValList> none = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXPtr<IGXQuery> query;
  HRESULT hr = loader->LoadQuery(kOrdersQueryFile, section, 0, none.get(), query.put());
  if (hr != GX_OK || !query) return hr != GX_OK ? hr : GXE_POINTER;
  GXPtr<IGXBuffer> text;
  if ((hr = query->GetSQL(text.put())) != GX_OK || !text) return hr != GX_OK ? hr : GXE_POINTER;
  const char* bytes = reinterpret_cast<const char*>(text->GetAddress());
  std::string sql(bytes, strnlen(bytes, text->GetSize()));
  if (condition) {
    std::string lower = sql;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const size_t order = lower.rfind("order by");
    const std::string clause = std::string(" where ") + condition + " ";
    if (order == std::string::npos)
      sql += clause;
    else
      sql.insert(order, clause);
  }
  GXPtr<IGXValList> names;
  if ((hr = ResolveODBCParams(&sql, names.put())) != GX_OK) return hr;
  out->sql = sql;
  for (int i = 1; names; ++i) {
    const char* name = nullptr;
    if (GXGetValListString(names.get(), std::to_string(i).c_str(), &name) != GX_OK || !name) break;
    out->parameters.emplace_back(name[0] == ':' || name[0] == '&' ? name + 1 : name);
  }
  return GX_OK;
}

// The last error message of a JDBC-style object (its IGXError), or "".
std::string DetailOf(IGXObject* first, IGXObject* second) {
  std::string text = first ? OrdersErrorText(first) : "";
  return text.empty() && second ? OrdersErrorText(second) : text;
}

class Orders2Run {
 public:
  Orders2Run(IGXContext* context, const std::string& source) : m_context(context), m_source(source) {}

  // The rows of every customer named `customer` (all for "") with their
  // orders, as the template's groups "customers" and "orders".
  HRESULT Read(const std::string& customer, GXPtr<GXTemplateDataBasic>* rows, OrdersOrigin* origin,
               std::string* error) {
    GXPtr<IGXData2Module> data;
    GXPtr<IGXModuleLoadQuery> loader;
    HRESULT hr = GXContextGetObject(m_context, GX_DATA2_MODULE_NAME, IID_IGXData2Module, data.put_void());
    if (hr == GX_OK)
      hr = GXContextGetObject(m_context, GX_LOADQUERY_MODULE_NAME, IID_IGXModuleLoadQuery, loader.put_void());
    if (hr != GX_OK || !data || !loader)
      return Failed(hr, "the JDBC-style data-access or query-file module for ", "is not running", "", error);

    Statement customers, orders;
    if ((hr = LoadStatement(loader.get(), "customers", nullptr, &customers)) != GX_OK ||
        (hr = LoadStatement(loader.get(), "orders", kOrdersOfCustomer, &orders)) != GX_OK)
      return Failed(hr, "queries/orders.gxq cannot be loaded for ", "", "", error);

    GXPtr<IGXValList> properties = GXPtr<IGXValList>::Adopt(GXCreateValList());
    if (!properties) return GXE_OUTOFMEMORY;
    if ((hr = OrdersConnectionProperties(m_context, m_source.c_str(), properties.get())) != GX_OK) return hr;
    GXPtr<IGXDBConnection> conn;
    hr = data->CreateConn(0, GX_JDBC_DRIVER_UNSPECIFIED, properties.get(), conn.put());
    if (hr != GX_OK || !conn) return Failed(hr, "", "cannot be reached", OrdersErrorText(data.get()), error);
    origin->family = "JDBC-style";
    origin->driver = DriverName();

    GXPtr<IGXDBPreparedStatement> customerQuery, orderQuery;
    hr = conn->PrepareStatement(customers.sql.c_str(), GX_JDBC_TYPE_SCROLL_INSENSITIVE, GX_JDBC_CONCUR_READ_ONLY,
                                customerQuery.put());
    if (hr == GX_OK)
      hr = conn->PrepareStatement(orders.sql.c_str(), GX_JDBC_TYPE_SCROLL_INSENSITIVE, GX_JDBC_CONCUR_READ_ONLY,
                                  orderQuery.put());
    if (hr != GX_OK || !customerQuery || !orderQuery)
      return Failed(hr != GX_OK ? hr : GXE_POINTER, "the query on ", "failed", OrdersErrorText(conn.get()), error);

    GXPtr<GXTemplateDataBasic> list = GXPtr<GXTemplateDataBasic>::Adopt(GXCreateTemplateDataBasic("customers"));
    if (!list) return GXE_OUTOFMEMORY;
    GXPtr<IGXDBResultSet> found;
    hr = Bind(customerQuery.get(), customers, customer, 0);
    if (hr == GX_OK) hr = customerQuery->ExecuteQuery(nullptr, found.put());
    if (hr != GX_OK || !found)
      return Failed(hr != GX_OK ? hr : GXE_POINTER, "the query on ", "failed",
                    DetailOf(customerQuery.get(), conn.get()), error);
    std::vector<std::string> texts;
    std::vector<int> ids;
    hr = Rows(found.get(), {"id", "name", "city"}, &texts, &ids);
    found->Close();
    if (hr != GX_OK)
      return Failed(hr, "the query on ", "failed", DetailOf(found.get(), customerQuery.get()), error);

    // The orders of each customer, as the child group of the customer's row.
    for (size_t i = 0; i < ids.size(); ++i) {
      if ((hr = list->RowAppend(texts[i].c_str())) != GX_OK) return hr;
      GXPtr<GXTemplateDataBasic> group = GXPtr<GXTemplateDataBasic>::Adopt(GXCreateTemplateDataBasic("orders"));
      if (!group) return GXE_OUTOFMEMORY;
      GXPtr<IGXDBResultSet> items;
      hr = Bind(orderQuery.get(), orders, customer, ids[i]);
      if (hr == GX_OK) hr = orderQuery->ExecuteQuery(nullptr, items.put());
      if (hr != GX_OK || !items)
        return Failed(hr != GX_OK ? hr : GXE_POINTER, "the query on ", "failed",
                      DetailOf(orderQuery.get(), conn.get()), error);
      std::vector<std::string> lines;
      hr = Rows(items.get(), {"id", "item", "quantity"}, &lines, nullptr);
      items->Close();
      if (hr != GX_OK) return Failed(hr, "the query on ", "failed", DetailOf(items.get(), orderQuery.get()), error);
      for (const std::string& line : lines)
        if ((hr = group->RowAppend(line.c_str())) != GX_OK) return hr;
      if ((hr = list->GroupAppend(group.get())) != GX_OK) return hr;
    }
    *rows = list;
    return GX_OK;
  }

 private:
  HRESULT Failed(HRESULT hr, const char* before, const char* after, const std::string& detail, std::string* error) {
    if (hr == GX_OK) hr = GXE_POINTER;
    *error = OrdersReason(m_source.c_str(), before, after, hr, detail);
    return hr;
  }

  // The name of the driver that answered: the front end tries exactly the
  // driver DAE2\DATASOURCES names for the data source, and only the ODBC
  // driver for a data source it does not name. (Read from the configuration:
  // asking the connection's metadata costs a sixth of an Oracle page.)
  std::string DriverName() const {
    char name[101] = "";
    GXGDSCurrentGetString(m_context, "DAE2\\DATASOURCES", m_source.c_str(), name, sizeof name, "");
    return *name ? name : "ODBC";
  }

  // Sets a statement's parameters by their names: "customer" the filter,
  // "customer_id" the customer's id.
  static HRESULT Bind(IGXDBPreparedStatement* statement, const Statement& form, const std::string& customer,
                      int customerId) {
    for (size_t i = 0; i < form.parameters.size(); ++i) {
      const unsigned long parameter = static_cast<unsigned long>(i + 1);
      HRESULT hr = GX_OK;
      if (form.parameters[i] == "customer")
        hr = statement->SetString(parameter, customer.c_str());
      else if (form.parameters[i] == "customer_id")
        hr = statement->SetInt(parameter, static_cast<unsigned long>(customerId));
      else
        hr = GXE_NOTAVAILABLE;  // the query file names a parameter the page does not set: not the client's input
      if (hr != GX_OK) return hr;
    }
    return GX_OK;
  }

  // Each row of the result set as a row text of the column names given (in
  // column order); with `ids`, the first column's integers too.
  static HRESULT Rows(IGXDBResultSet* rs, std::initializer_list<const char*> names, std::vector<std::string>* texts,
                      std::vector<int>* ids) {
    char cell[kCellBytes];
    for (;;) {
      char has = 0;
      HRESULT hr = rs->Next(&has);
      if (hr == GX_JDBC_NOMOREROWS || (hr == GX_OK && !has)) return GX_OK;
      if (hr != GX_OK) return hr;
      std::string row;
      unsigned long column = 1;
      for (const char* name : names) {
        cell[0] = '\0';
        if ((hr = rs->GetString(column++, cell, sizeof cell)) != GX_OK) return hr;
        AppendRowValue(row, name, cell);
      }
      if (ids) {
        int id = 0;
        if ((hr = rs->GetInt(1, &id)) != GX_OK) return hr;
        ids->push_back(id);
      }
      texts->push_back(std::move(row));
    }
  }

  IGXContext* m_context;
  std::string m_source;
};

}  // namespace

HRESULT RunOrders2Page(IGXObject* input, IGXObject* output, IGXObject* context, IGXObject* request) {
  OrdersRequest r;
  HRESULT hr = OpenOrdersRequest("Orders2", input, output, context, request, &r);
  if (hr != GX_OK) return hr;
  const std::string source = gx::applogic::Field(r.in.get(), "dsn", kOrders2DefaultSource);
  if (!IsSampleSource(r.ctx.get(), source)) {
    const std::string shown =
        source.size() > kOrders2MaxSourceName ? source.substr(0, kOrders2MaxSourceName) + "..." : source;
    return Fail(request, kOrdersBadInput,
                "Orders2: the data source \"" + shown + "\" is not one of the sample's (" + kOrdersSection + ")");
  }
  std::string error;
  OrdersOrigin origin;
  GXPtr<GXTemplateDataBasic> rows;
  hr = Orders2Run(r.ctx.get(), source).Read(r.customer, &rows, &origin, &error);
  if (hr != GX_OK) return Fail(request, hr, "Orders2: " + error);
  return FinishOrdersPage("Orders2", request, r, rows.get(), source.c_str(), origin, "customer,dsn");
}

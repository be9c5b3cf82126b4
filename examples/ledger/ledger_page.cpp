// The Ledger page: a transfer when the form asks for one, then the accounts
// and the database metadata, written as HTML into the request's stream.
#include <cstdio>
#include <string>
#include <vector>

#include "gx/applogic_support.h"
#include "gx/context_functions.h"
#include "gx/data2.h"
#include "gx/html_escape.h"
#include "ledger_amount.h"
#include "ledger_applogic.h"

namespace {

using gx::applogic::Fail;
using gx::applogic::Query;

constexpr HRESULT kLedgerBadInput = 0x80240006;  // invalid argument
// The row locks of FOR UPDATE last until the transaction ends, so they cover both UPDATEs that
// follow.
constexpr char kLockBoth[] = "SELECT name FROM accounts WHERE name = ? OR name = ? ORDER BY name FOR UPDATE";
// One statement serves both sides of a transfer: the account that gives gets a negative amount,
// the one that receives a positive one.
constexpr char kTransfer[] = "UPDATE accounts SET balance = balance + ? WHERE name = ?";

// "<SQLSTATE>: <message>" of the first entry of an object's error chain, or "".
std::string ErrorOf(IGXObject* object) {
  GXPtr<IGXDBError> error = Query<IGXDBError>(object, IID_IGXDBError);
  if (!error) return "";
  char state[16] = "", message[512] = "";
  error->GetState(state, sizeof state);
  error->GetErrorMessage(nullptr, message, sizeof message);
  // An object without an error entry gives "", which Transfer takes as the sign to ask the
  // connection instead.
  if (!*state && !*message) return "";
  return std::string(state) + ": " + message;
}

std::string Money(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// Moves `amount` from one account to another in one transaction; the
// outcome as an HTML-escaped sentence. Auto-commit is on again afterwards,
// which leaves nothing uncommitted behind.
std::string Transfer(IGXDBConnection* conn, const std::string& from, const std::string& to, double amount,
                     bool* committed) {
  *committed = false;
  // Nothing has been changed at this point, so this return needs no rollback.
  if (conn->SetAutoCommit(0) != GX_OK) return "The transaction could not be begun: " + GXEscapeHtml(ErrorOf(conn));
  GXPtr<IGXDBPreparedStatement> lock, update;
  std::string outcome;
  // Both rows are locked first, in the order of their names: two transfers
  // between the same accounts, whichever way, never wait for each other's
  // second row.
  HRESULT hr = conn->PrepareStatement(kLockBoth, GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, lock.put());
  if (hr == GX_OK && lock) {
    hr = lock->SetString(1, from.c_str());
    if (hr == GX_OK) hr = lock->SetString(2, to.c_str());
    GXPtr<IGXDBResultSet> locked;
    if (hr == GX_OK) hr = lock->ExecuteQuery(nullptr, locked.put());
    char has = 0;
    // The body is empty because the rows matter only for their locks; reading to the end makes
    // sure that both have been fetched. A missing account just gives fewer rows here and is found
    // later by the update counts.
    while (hr == GX_OK && locked && locked->Next(&has) == GX_OK && has) {
    }
  }
  if (hr == GX_OK)
    hr = conn->PrepareStatement(kTransfer, GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, update.put());
  unsigned long taken = 0, given = 0;
  if (hr == GX_OK && update) {
    // With an amount of 25.50, the first run adds -25.5 to `from`; the same statement is then
    // bound again and adds 25.5 to `to`. Both parameters are set anew for the second run.
    hr = update->SetDouble(1, -amount);
    if (hr == GX_OK) hr = update->SetString(2, from.c_str());
    if (hr == GX_OK) hr = update->ExecuteUpdate(nullptr, &taken);
    if (hr == GX_OK) hr = update->SetDouble(1, amount);
    if (hr == GX_OK) hr = update->SetString(2, to.c_str());
    if (hr == GX_OK) hr = update->ExecuteUpdate(nullptr, &given);
  }
  if (hr != GX_OK) {
    // The error is looked for on the statement used last, then on the connection, which is where a
    // failed PrepareStatement leaves no statement to ask. It is read before Rollback, so that the
    // rollback's own result cannot take its place.
    std::string why = update ? ErrorOf(update.get()) : lock ? ErrorOf(lock.get()) : "";
    if (why.empty()) why = ErrorOf(conn);
    outcome = "Rolled back: " + GXEscapeHtml(why);
    conn->Rollback();
  } else if (taken != 1 || given != 1) {
    // An UPDATE that matches no row is no SQL error, so only the counts show a wrong name. With
    // taken 1 and given 0, `to` is named and the rollback gives `from` its money back; when both
    // are missing, `from` is named.
    outcome = "Rolled back: no account named " + GXEscapeHtml(taken != 1 ? from : to);
    conn->Rollback();
  } else if (conn->Commit() != GX_OK) {
    // The database may have committed before the answer was lost.
    outcome = "The outcome is unknown: the commit failed: " + GXEscapeHtml(ErrorOf(conn));
    conn->Rollback();
  } else {
    *committed = true;
    outcome = "Moved " + Money(amount) + " from " + GXEscapeHtml(from) + " to " + GXEscapeHtml(to);
  }
  // This has to stay after the Commit or Rollback of each path above: in JDBC and ODBC, turning
  // auto-commit on commits a transaction that is still open.
  conn->SetAutoCommit(1);
  return outcome;
}

struct Account {
  std::string name;
  double balance = 0;
};

// The accounts by name, through a scroll-insensitive result set: Last for
// the count, BeforeFirst, then a walk.
HRESULT Accounts(IGXDBConnection* conn, std::vector<Account>* accounts, unsigned long* count, std::string* error) {
  GXPtr<IGXDBStatement> statement;
  // The cursor has to scroll, since it goes to the last row and back again before the walk.
  HRESULT hr = conn->CreateStatement(GX_JDBC_TYPE_SCROLL_INSENSITIVE, GX_JDBC_CONCUR_READ_ONLY, statement.put());
  GXPtr<IGXDBResultSet> rs;
  if (hr == GX_OK) hr = statement->ExecuteQuery("SELECT name, balance FROM accounts ORDER BY name", rs.put());
  if (hr != GX_OK || !rs) {
    *error = statement ? ErrorOf(statement.get()) : ErrorOf(conn);
    // A success without a result set is turned into an error, so GX_OK means that the accounts
    // were read through a real result set.
    return hr != GX_OK ? hr : GXE_POINTER;
  }
  char has = 0;
  *count = 0;
  // The number of the last row is the count. In an empty table Last finds no row and the count
  // stays 0.
  if (rs->Last(&has) == GX_OK && has) rs->GetRow(count);
  // The cursor stands on the last row after Last; without this step the walk would find nothing
  // more.
  rs->BeforeFirst();
  while (rs->Next(&has) == GX_OK && has) {
    Account a;
    char name[64] = "";
    // Columns are read by their position in the SELECT list, so a change there has to be made here
    // too. The buffer holds at most 63 bytes of a name.
    rs->GetString(1, name, sizeof name);
    rs->GetDouble(2, &a.balance);
    a.name = name;
    accounts->push_back(a);
  }
  return GX_OK;
}

// The texts of the named columns of each row of a catalog result.
std::vector<std::vector<std::string>> CatalogRows(IGXDBResultSet* rs, const std::vector<const char*>& names) {
  std::vector<std::vector<std::string>> rows;
  std::vector<unsigned long> columns;
  for (const char* name : names) {
    unsigned long column = 0;
    // A column that is not found gives no rows at all, so each returned row has one text per
    // requested name. The callers index row[0] to row[2] relying on this.
    if (rs->FindColumn(name, &column) != GX_OK) return rows;
    columns.push_back(column);
  }
  char has = 0;
  while (rs->Next(&has) == GX_OK && has) {
    std::vector<std::string> row;
    for (unsigned long column : columns) {
      char text[256] = "";
      rs->GetString(column, text, sizeof text);
      std::string value = text;
      // Leading blanks are dropped, so "   12" becomes "12". For an empty or all-blank text the
      // search gives npos, and erase then clears the whole value.
      value.erase(0, value.find_first_not_of(' '));
      row.push_back(value);
    }
    rows.push_back(row);
  }
  return rows;
}

void Send(IGXStream* stream, const std::string& text) {
  stream->Send(0, text.data(), static_cast<unsigned long>(text.size()));
}

}  // namespace

// Failures are reported through Fail before anything is sent: the page is built in one string and
// goes to the stream only at the end, so a failed request leaves no half-written page.
HRESULT RunLedgerPage(IGXObject* input, IGXObject* output, IGXObject* context, IGXObject* request) {
  GXPtr<IGXValList> in = Query<IGXValList>(input, IID_IGXValList);
  GXPtr<IGXValList> out = Query<IGXValList>(output, IID_IGXValList);
  GXPtr<IGXContext> ctx = Query<IGXContext>(context, IID_IGXContext);
  if (!in || !out || !ctx) return Fail(request, GXE_POINTER, "Ledger needs a request input, output and context");
  // A missing field reads as "", the same as one left blank.
  const std::string from = gx::applogic::Field(in.get(), "from", "");
  const std::string to = gx::applogic::Field(in.get(), "to", "");
  const std::string amountText = gx::applogic::Field(in.get(), "amount", "");
  if (from.size() > kLedgerMaxField || to.size() > kLedgerMaxField || amountText.size() > kLedgerMaxField)
    return Fail(request, kLedgerBadInput,
                "Ledger: a form field has at most " + std::to_string(kLedgerMaxField) + " bytes");
  // Adopt takes over the reference that the call returned, where a plain assignment would add
  // another.
  GXPtr<IGXStream> stream = GXPtr<IGXStream>::Adopt(gx::applogic::OutputStream(in.get()));
  if (!stream) return Fail(request, GXE_POINTER, "Ledger: the request has no output stream");

  GXPtr<IGXData2Module> data;
  HRESULT hr = GXContextGetObject(ctx.get(), GX_DATA2_MODULE_NAME, IID_IGXData2Module, data.put_void());
  if (hr != GX_OK || !data) return Fail(request, hr != GX_OK ? hr : GXE_POINTER, "Ledger: no JDBC-style data access");
  GXPtr<IGXValList> properties = GXPtr<IGXValList>::Adopt(GXCreateValList());
  if (!properties || GXSetValListString(properties.get(), "DSN", kLedgerDataSource) != GX_OK)
    return Fail(request, GXE_OUTOFMEMORY, "Ledger: out of memory");
  GXPtr<IGXDBConnection> conn;
  hr = data->CreateConn(0, GX_JDBC_DRIVER_ODBC, properties.get(), conn.put());
  if (hr != GX_OK || !conn)
    return Fail(request, hr != GX_OK ? hr : GXE_POINTER,
                std::string("Ledger: the data source \"") + kLedgerDataSource + "\" cannot be reached " +
                    ErrorOf(data.get()));

  // This text goes into the page as it is, so whatever is assigned to it must already be
  // HTML-escaped, as Transfer's outcome is.
  std::string status;
  // One filled field is enough to count as a transfer request, so a half-filled form gets a
  // message, while a plain visit only lists the accounts.
  if (!from.empty() || !to.empty() || !amountText.empty()) {
    // The limits are checked in whole cents before the division: "25.5" gives 2550 and then 25.5.
    // The largest amount, 1e11 cents, is far below the integers a double holds exactly, so Money
    // prints the same cents back.
    int64_t cents = 0;
    bool committed = false;
    if (from.empty() || to.empty() || from == to)
      status = "A transfer needs two different accounts";
    else if (!LedgerParseAmount(amountText, &cents))
      status =
          "The amount must be a number above 0 and at most 1000000000, written as digits with at most two decimals";
    else
      status = Transfer(conn.get(), from, to, static_cast<double>(cents) / 100, &committed);
  }

  std::vector<Account> accounts;
  unsigned long count = 0;
  std::string error;
  // Read after the transfer has ended, so the table shows the balances it left. The error text
  // goes to Fail unescaped, as it is not put into this page.
  if ((hr = Accounts(conn.get(), &accounts, &count, &error)) != GX_OK)
    return Fail(request, hr, "Ledger: the accounts cannot be read: " + error);

  std::string page = "<!DOCTYPE html>\n<html><head><title>Ledger</title></head><body>\n<h1>Ledger</h1>\n";
  if (!status.empty()) page += "<p class=\"status\">" + status + "</p>\n";
  page += "<table class=\"accounts\"><tr><th>Account</th><th>Balance</th></tr>\n";
  for (const Account& a : accounts)
    page += "<tr><td>" + GXEscapeHtml(a.name) + "</td><td>" + Money(a.balance) + "</td></tr>\n";
  page += "</table>\n<p class=\"count\">" + std::to_string(count) + " accounts</p>\n";

  GXPtr<IGXDBDatabaseMetaData> md;
  // The metadata is an extra: if it cannot be had, this section is left out and the page is still
  // served.
  if (conn->GetMetaData(md.put()) == GX_OK && md) {
    char name[256] = "", version[256] = "";
    md->GetDatabaseProductName(name, sizeof name);
    md->GetDatabaseProductVersion(version, sizeof version);
    page += "<p class=\"product\">" + GXEscapeHtml(name) + " " + GXEscapeHtml(version) + "</p>\n<h2>Tables</h2>\n<ul>\n";
    const char* types[] = {"TABLE"};
    GXPtr<IGXDBResultSet> tables;
    // The null catalog and schema do not narrow the search, "%" matches any name, and the type
    // list keeps views out.
    if (md->GetTables(nullptr, nullptr, "%", types, 1, tables.put()) == GX_OK && tables)
      for (const auto& row : CatalogRows(tables.get(), {"TABLE_NAME"}))
        page += "<li class=\"table\">" + GXEscapeHtml(row[0]) + "</li>\n";
    page += "</ul>\n<h2>Columns of accounts</h2>\n<ul>\n";
    GXPtr<IGXDBResultSet> columns;
    if (md->GetColumns(nullptr, nullptr, "accounts", nullptr, columns.put()) == GX_OK && columns)
      for (const auto& row : CatalogRows(columns.get(), {"COLUMN_NAME", "TYPE_NAME", "COLUMN_SIZE"}))
        page += "<li class=\"column\">" + GXEscapeHtml(row[0]) + " " + GXEscapeHtml(row[1]) + "(" +
                GXEscapeHtml(row[2]) + ")</li>\n";
    page += "</ul>\n";
  }
  // The input names must match the fields read at the top. Without a method the form is sent as
  // GET, with the fields in the query string.
  page += "<form action=\"/Ledger\"><input name=\"from\"> <input name=\"to\"> <input name=\"amount\"> "
          "<button>Transfer</button></form>\n</body></html>\n";
  Send(stream.get(), page);
  GXSetValListInt(out.get(), "GX_res", 0);
  return GX_OK;
}

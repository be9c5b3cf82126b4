// Ledger: the first application over the JDBC-style data access. It finds
// the front end ("IID_IGXData2Module") in its context and connects to the
// data source "ledger" (the front end's ODBC driver, a PostgreSQL database
// made from data/ledger.sql). Its page lists the accounts through a
// scroll-insensitive result set (Last for the count, BeforeFirst, a walk),
// carries out a transfer asked for by the form fields "from", "to" and
// "amount" (both rows locked in the order of their names, then two prepared
// UPDATEs in one transaction, committed, or rolled back with the data
// source's SQLSTATE and message shown beside the unchanged balances; a
// failed commit is shown as an unknown outcome), and shows what the
// database metadata says: the product, the tables and the columns of
// "accounts". Form values are bound parameters, never part of the SQL text;
// what the database holds is shown HTML-escaped.
#pragma once

#include <string>

#include "gx/context.h"
#include "gx/exec.h"
#include "gx/module_base.h"
#include "gx/stream.h"

// {7E11A006-5A3E-4B1D-9C00-00000000A006}
inline constexpr GUID CLSID_LedgerAppLogic =
    GX_GUID(0x7E11A006, 0x5A3E, 0x4B1D, 0x9C, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA0, 0x06);

inline constexpr char kLedgerDataSource[] = "ledger";
inline constexpr size_t kLedgerMaxField = 100;  // bytes of a form field

// A whole request: the page written into the request's stream, "GX_res" = 0;
// a failure is recorded on the request.
HRESULT RunLedgerPage(IGXObject* input, IGXObject* output, IGXObject* context, IGXObject* request);

class LedgerAppLogic final : public GXObjectBase<IGXExec, IID_IGXExec> {
 public:
  HRESULT Execute(unsigned long, IGXObject* input, IGXObject* output, IGXObject*, unsigned long, unsigned long,
                  unsigned long, IGXObject* context, IGXObject* request) override {
    return RunLedgerPage(input, output, context, request);
  }
};

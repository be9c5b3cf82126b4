// The TEXT and IMAGE half of GXDSSYBTable's row writes. The row's statement
// writes its long columns as NULL; then the rows written are selected again
// (an inserted row by its identity, else by the values written; an update's
// rows by the caller's condition), each long column's I/O descriptor is read
// from the selection, and its value goes through the descriptor piece by
// piece (CS_SEND_DATA_CMD, ct_send_data). Statement and data run between
// "begin tran" and "commit tran" with a savepoint before the statement, so a
// failed step leaves no half-written row, also inside a caller's own
// transaction.
#include <string>
#include <vector>

#include "syb_cda.h"
#include "syb_conn.h"
#include "syb_module.h"
#include "syb_table.h"

using gxsyb::GXCda;

namespace {

constexpr char kSavepoint[] = "gx_long_write";

// A language command whose results are read to their end; false when it
// failed.
bool Exec(GXDSSYBConn* connection, const std::string& sql) {
  GXCda cda(connection->Handle(), connection);
  return cda.Valid() && cda.executeDirect(sql.c_str()) == GX_OK;
}

}  // namespace

HRESULT GXDSSYBTable::LongFailure(GXDSSYBConn* connection, const std::string& what) {
  if (m_module) m_module->Log(GXM_SYB_RECORD, 2, "GXDSSYBTable long data: " + what);
  DSSYBLogError(m_module, connection->Handle(), "GXDSSYBTable::InsertLongParams ", Error());
  const std::string text = "long data not written: " + what;
  if (GXDSSYBError* error = Error()) error->SetErrorMessage(3, text.c_str(), static_cast<unsigned long>(text.size()));
  return GXE_NOTAVAILABLE;
}

HRESULT GXDSSYBTable::WriteWithLongData(GXDSSYBConn* connection, const std::string& sql,
                                        std::vector<GXSYBParam>* params, const std::vector<LongWrite>& longs,
                                        bool insert, std::string selection,
                                        std::vector<GXSYBParam>* selectionParams) {
  if (!Exec(connection, "begin tran")) return LongFailure(connection, "begin tran failed");
  if (!Exec(connection, std::string("save tran ") + kSavepoint)) {
    Exec(connection, "commit tran");
    return LongFailure(connection, "save tran failed");
  }
  CS_INT changed = 0;
  HRESULT hr = Run(connection, sql, params, &changed);
  CS_INT expected = changed;
  if (hr == GX_OK && insert) {
    expected = 1;
    if (m_identityOffset != 0) {
      // The server's identity of the new row names it alone.
      GXCda cda(connection->Handle(), connection);
      CS_INT id = 0;
      if (!cda.Valid() || cda.executeWithInteger("select @@identity", &id, 1) != GX_OK) {
        hr = LongFailure(connection, "select @@identity failed");
      } else {
        selection = "syb_identity = " + std::to_string(id);
        selectionParams->clear();
      }
    }
  }
  if (hr == GX_OK) hr = SendLongData(connection, longs, selection, selectionParams, expected);
  if (hr != GX_OK) Exec(connection, std::string("rollback tran ") + kSavepoint);
  if (!Exec(connection, "commit tran") && hr == GX_OK) hr = LongFailure(connection, "commit tran failed");
  return hr;
}

HRESULT GXDSSYBTable::SendLongData(GXDSSYBConn* connection, const std::vector<LongWrite>& longs,
                                   const std::string& selection, std::vector<GXSYBParam>* params, CS_INT expected) {
  std::string sql = "SELECT ";
  for (size_t k = 0; k < longs.size(); ++k) sql += (k ? ", " : "") + longs[k].column;
  sql += " FROM " + m_name;
  // An update's condition is the caller's SQL by design.
  if (!selection.empty()) sql += " WHERE " + selection;

  // Every descriptor first: the data goes once the selection's results end.
  std::vector<CS_IODESC> descriptors;
  {
    GXCda cda(connection->Handle(), connection);
    if (!cda.Valid()) return LongFailure(connection, "no command");
    std::string id;
    bool kept = false, prepared = false;
    HRESULT hr = GX_OK;
    if (params->empty()) {
      hr = cda.executeDirect(sql.c_str());
    } else {
      hr = connection->KeptStatement(sql, &id, &kept);
      prepared = hr == GX_OK;
      if (hr == GX_OK) hr = cda.prepareExec(id.c_str());
      if (hr == GX_OK) hr = GXSYBSendParams(cda.Command(), params);
      if (hr == GX_OK) hr = cda.execute();
    }
    CS_INT rows = 0;
    while (hr == GX_OK && cda.fetch(&rows) == GX_OK) {
      for (size_t k = 0; k < longs.size() && hr == GX_OK; ++k) {
        const CS_INT column = static_cast<CS_INT>(k + 1);
        char none = 0;
        const CS_RETCODE rc = ct_get_data(cda.Command(), column, &none, 0, nullptr);
        CS_IODESC descriptor{};
        if ((rc != CS_SUCCEED && rc != CS_END_DATA && rc != CS_END_ITEM) ||
            ct_data_info(cda.Command(), CS_GET, column, &descriptor) != CS_SUCCEED)
          hr = GXE_NOTAVAILABLE;
        else
          descriptors.push_back(descriptor);
      }
    }
    cda.cleanupResults();
    if (prepared && !kept) cda.cleanupStmt(id.c_str());
    if (hr != GX_OK) return LongFailure(connection, "the rows written were not found again");
  }
  const size_t found = descriptors.size() / longs.size();
  if (found != static_cast<size_t>(expected))
    return LongFailure(connection, std::to_string(found) + " rows found again, " + std::to_string(expected) +
                                       " written");

  GXCda cda(connection->Handle(), connection);
  if (!cda.Valid()) return LongFailure(connection, "no command");
  for (size_t d = 0; d < descriptors.size(); ++d) {
    const GXRowValue& v = *longs[d % longs.size()].value;
    CS_IODESC descriptor = descriptors[d];
    descriptor.total_txtlen = static_cast<CS_INT>(v.LongLength());
    descriptor.log_on_update = CS_TRUE;
    bool good = ct_command(cda.Command(), CS_SEND_DATA_CMD, nullptr, CS_UNUSED, CS_COLUMN_DATA) == CS_SUCCEED &&
                ct_data_info(cda.Command(), CS_SET, CS_UNUSED, &descriptor) == CS_SUCCEED;
    if (v.pieces.empty()) {
      if (good && v.length > 0)
        good = ct_send_data(cda.Command(), const_cast<uint8_t*>(v.bytes.data()), static_cast<CS_INT>(v.length)) ==
               CS_SUCCEED;
    } else {
      for (size_t p = 0; p < v.pieces.size() && good; ++p)
        good = ct_send_data(cda.Command(), v.pieces[p]->GetAddress(), static_cast<CS_INT>(v.pieceLengths[p])) ==
               CS_SUCCEED;
    }
    if (!good) {
      cda.cancel(CS_CANCEL_ALL);
      return LongFailure(connection, "sending " + longs[d % longs.size()].column + " failed");
    }
    if (cda.execute() != GX_OK) return LongFailure(connection, "the server refused " + longs[d % longs.size()].column);
    cda.cleanupResults();
  }
  return GX_OK;
}

// The hand-made peer of the two-engine transfer (txn_remote_applogic.h):
// what a correct two-phase commit over two engines must do at least, on
// plain libpq connections of its own (one per request thread).
//   HandCaller (id, row, amount, host, port): BEGIN and its update here,
//     HandPrepare on the other engine, PREPARE TRANSACTION here, the decision
//     forced to the group-committed file "hand_decisions.log", COMMIT
//     PREPARED here, then HandCommit on the other engine. Writes "committed"
//     or "failed <what>".
//   HandPrepare (id, row, amount, gid): BEGIN, the update, PREPARE
//     TRANSACTION gid. HandCommit (gid): COMMIT PREPARED gid.
#include <libpq-fe.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "group_log.h"
#include "gx/value.h"
#include "txn_remote_applogic.h"

namespace {

// This request thread's connection to the database of GX_TXN_TEST_DB_A.
PGconn* Connection() {
  thread_local std::unique_ptr<PGconn, void (*)(PGconn*)> conn(nullptr, PQfinish);
  if (!conn || PQstatus(conn.get()) != CONNECTION_OK) {
    const char* info = std::getenv("GX_TXN_TEST_DB_A");
    conn.reset(info ? PQconnectdb(info) : nullptr);
  }
  return conn && PQstatus(conn.get()) == CONNECTION_OK ? conn.get() : nullptr;
}

bool Run(const std::string& sql) {
  PGconn* conn = Connection();
  if (!conn) return false;
  PGresult* r = PQexec(conn, sql.c_str());
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
  PQclear(r);
  return ok;
}

AppendLog& Decisions() {
  static AppendLog* log = new AppendLog("hand_decisions.log");  // in the engine's directory
  return *log;
}

std::string Field(IGXValList* list, const char* name) {
  const char* text = nullptr;
  return GXGetValListString(list, name, &text) == GX_OK && text ? std::string(text) : std::string();
}

GXPtr<IGXValList> List(IGXObject* object) {
  GXPtr<IGXValList> list;
  if (object) object->QueryInterface(IID_IGXValList, list.put_void());
  return list;
}

bool Remote(const GUID& classId, unsigned long host, unsigned long port, IGXValList* in) {
  auto out = GXPtr<IGXValList>::Adopt(GXCreateValList());
  return CallRemote(classId, host, port, in, out.get()) == GX_OK && Field(out.get(), "ok") == "1";
}

}  // namespace

HRESULT HandCaller::Execute(unsigned long, IGXObject* input, IGXObject*, IGXObject*, unsigned long, unsigned long,
                            unsigned long, IGXObject*, IGXObject*) {
  GXPtr<IGXValList> in = List(input);
  if (!in) return GXE_POINTER;
  const std::string id = Field(in.get(), "id"), row = Field(in.get(), "row"), amount = Field(in.get(), "amount");
  const unsigned long host = std::strtoul(Field(in.get(), "host").c_str(), nullptr, 10);
  const unsigned long port = std::strtoul(Field(in.get(), "port").c_str(), nullptr, 10);
  const std::string gid = "hand-" + id;
  auto call = GXPtr<IGXValList>::Adopt(GXCreateValList());
  for (const char* name : {"id", "row", "amount"}) GXSetValListString(call.get(), name, Field(in.get(), name).c_str());
  GXSetValListString(call.get(), "gid", (gid + "-b").c_str());
  std::string failure;
  if (!Run("BEGIN") || !Run("INSERT INTO moves VALUES (" + id + ")") ||
      !Run("UPDATE accounts SET balance = balance - " + amount + " WHERE id = " + row))
    failure = "update";
  else if (!Remote(CLSID_HandPrepare, host, port, call.get()))
    failure = "remote prepare";
  else if (!Run("PREPARE TRANSACTION '" + gid + "-a'"))
    failure = "prepare";
  if (!failure.empty()) {
    Run("ROLLBACK");
    Answer(in.get(), "failed " + failure);
    return GX_OK;
  }
  const std::string decision = "commit " + gid + "\n";
  Decisions().Force(decision.data(), decision.size());
  if (!Run("COMMIT PREPARED '" + gid + "-a'"))
    failure = "commit";
  else if (!Remote(CLSID_HandCommit, host, port, call.get()))
    failure = "remote commit";
  Answer(in.get(), failure.empty() ? std::string("committed") : "failed " + failure);
  return GX_OK;
}

HRESULT HandPrepare::Execute(unsigned long, IGXObject* input, IGXObject* output, IGXObject*, unsigned long,
                             unsigned long, unsigned long, IGXObject*, IGXObject*) {
  GXPtr<IGXValList> in = List(input), out = List(output);
  if (!in || !out) return GXE_POINTER;
  const std::string id = Field(in.get(), "id"), row = Field(in.get(), "row"), amount = Field(in.get(), "amount");
  const bool ok = Run("BEGIN") && Run("INSERT INTO moves VALUES (" + id + ")") &&
                  Run("UPDATE accounts SET balance = balance + " + amount + " WHERE id = " + row) &&
                  Run("PREPARE TRANSACTION '" + Field(in.get(), "gid") + "'");
  if (!ok) Run("ROLLBACK");
  GXSetValListString(out.get(), "ok", ok ? "1" : "0");
  return GX_OK;
}

HRESULT HandCommit::Execute(unsigned long, IGXObject* input, IGXObject* output, IGXObject*, unsigned long,
                            unsigned long, unsigned long, IGXObject*, IGXObject*) {
  GXPtr<IGXValList> in = List(input), out = List(output);
  if (!in || !out) return GXE_POINTER;
  GXSetValListString(out.get(), "ok", Run("COMMIT PREPARED '" + Field(in.get(), "gid") + "'") ? "1" : "0");
  return GX_OK;
}

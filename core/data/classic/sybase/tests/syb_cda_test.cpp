// The Sybase driver's command wrapper on libgxct: a language command's rows
// described, bound and fetched to their end; a command the server refuses
// (its message in the connection's error object); dynamic SQL prepared,
// executed with a parameter and deallocated; a procedure's non-zero return
// status failing the call; a cancelled call failing; the integer answer of
// one statement; and a results loop that ends, failed, when Client-Library
// fails.
#include "syb_cda.h"

#include "syb_conn.h"
#include "syb_test_support.h"

namespace sybtest {
namespace {

using gxsyb::GXCda;

// Drives GXCda through the whole life of a command: sending, describing, binding, fetching,
// further results and cleanup. Each step is checked by its return code and by the state the
// wrapper is left in, since that state decides what may be called next. Failures are provoked with
// gxct_fail_next, with missing tables and procedures, and with test procedures registered on the
// fake server. After failed or cancelled commands, a plain count on the same connection shows that
// it can still be used.
constexpr HRESULT kFailed = GXE_NOTAVAILABLE;

// Gives each test an open connection and a table t of three rows, the last with a NULL in b, which
// the expected counts and row lists below rely on.
class SybCda : public SybTest {
 protected:
  void SetUp() override {
    SybTest::SetUp();
    Start();
    ASSERT_EQ(module->CreateConn(0, 32, Props().get(), conn.put()), GX_OK);
    GXCda setup(Handle(), Conn());
    ASSERT_EQ(setup.executeDirect("CREATE TABLE t (a INTEGER, b VARCHAR(20)); "
                                  "INSERT INTO t VALUES (1, 'one'); INSERT INTO t VALUES (2, 'two'); "
                                  "INSERT INTO t VALUES (3, NULL)"),
              GX_OK);
  }
  void TearDown() override {
    // Wrappers made in a test are local to it and have ended by now, so the connection is released
    // after the commands that used it.
    conn.reset();
    SybTest::TearDown();
  }
  GXDSSYBConn* Conn() { return static_cast<GXDSSYBConn*>(conn.get()); }
  CS_CONNECTION* Handle() { return Conn()->Handle(); }
  unsigned long ErrorNumber() {
    unsigned long n = 0;
    Conn()->GetErrorCodeNum(&n);
    return n;
  }
  static CS_DATAFMT IntFormat() {
    CS_DATAFMT f{};
    f.datatype = CS_INT_TYPE;
    f.maxlength = sizeof(CS_INT);
    // One row per fetch, so a single CS_INT is enough to bind to.
    f.count = 1;
    return f;
  }

  GXPtr<IGXDataConn> conn;
};

TEST_F(SybCda, RowsAreDescribedBoundAndFetchedToTheirEnd) {
  // Made with new and ended by Release below, whereas the other wrappers live on the stack and end
  // with their scope.
  auto* cda = new GXCda(Handle(), Conn());
  ASSERT_TRUE(cda->Valid());
  EXPECT_EQ(cda->state(), GXCda::kNone);
  ASSERT_EQ(cda->executeDirect("select a, b from t order by a"), GX_OK);
  EXPECT_EQ(cda->state(), GXCda::kRows);
  EXPECT_EQ(cda->resultKind(), GXCda::kRowResult);
  CS_INT columns = 0;
  ASSERT_EQ(cda->getNumColumns(&columns), GX_OK);
  EXPECT_EQ(columns, 2);
  CS_DATAFMT described{};
  ASSERT_EQ(cda->describe(2, &described), GX_OK);
  EXPECT_EQ(std::string(described.name, described.namelen), "b");

  CS_DATAFMT intFormat = IntFormat(), textFormat{};
  textFormat.datatype = CS_CHAR_TYPE;
  // Twenty characters of the column plus the terminator that CS_FMT_NULLTERM asks for.
  textFormat.maxlength = 21;
  textFormat.count = 1;
  textFormat.format = CS_FMT_NULLTERM;
  CS_INT a = 0, length = 0;
  char b[21] = {};
  CS_SMALLINT nullB = 0;
  // Column a gets no length or null indicator, as its three values are all non-null; column b
  // needs the indicator for row 3.
  ASSERT_EQ(cda->bind(1, &intFormat, &a, nullptr, nullptr), GX_OK);
  ASSERT_EQ(cda->bind(2, &textFormat, b, &length, &nullB), GX_OK);
  std::vector<std::string> rows;
  CS_INT read = 0;
  HRESULT hr;
  while ((hr = cda->fetch(&read)) == GX_OK) rows.push_back(std::to_string(a) + (nullB == -1 ? ":null" : ":" + std::string(b)));
  EXPECT_EQ(hr, GX_SYB_NO_DATA);
  // The indicator is -1 for the third row, which is how its NULL is told from text.
  EXPECT_EQ(rows, (std::vector<std::string>{"1:one", "2:two", "3:null"}));
  EXPECT_EQ(cda->state(), GXCda::kDone);
  // Past the rows nothing more is read or described.
  EXPECT_EQ(cda->fetch(&read), GX_SYB_NO_DATA);
  EXPECT_EQ(cda->describe(1, &described), GX_SYB_NO_DATA);
  EXPECT_EQ(cda->getData(1, b, sizeof b, &length), GX_SYB_NO_DATA);
  // Column 0 is refused as a bad argument even though the rows are over, so that check comes ahead
  // of the end-of-rows answer.
  EXPECT_EQ(cda->getData(0, b, sizeof b, &length), GXE_POINTER);
  EXPECT_EQ(cda->cleanupCmd(), GX_OK);
  EXPECT_FALSE(cda->Valid());
  cda->Release();

  // A write's row count; a wrapper left with rows pending is drained at its
  // end, so the connection takes the next command.
  {
    GXCda update(Handle(), Conn());
    ASSERT_EQ(update.executeDirect("UPDATE t SET b = 'x' WHERE a < 3"), GX_OK);
    // Rows 1 and 2 satisfy a < 3. With no rows to fetch, the command is already finished when
    // executeDirect returns.
    EXPECT_EQ(update.rowCount(), 2);
    EXPECT_EQ(update.state(), GXCda::kFinished);
    GXCda pending(Handle(), Conn());
    // Left unfetched on purpose: the closing brace ends the wrapper with its rows still pending.
    ASSERT_EQ(pending.executeDirect("select a from t"), GX_OK);
  }
  GXCda count(Handle(), Conn());
  CS_INT n = 0;
  ASSERT_EQ(count.executeWithInteger("select count(*) from t where b = 'x'", &n, 1), GX_OK);
  EXPECT_EQ(n, 2);
}

TEST_F(SybCda, FailuresReachTheErrorObjectAndEndTheCommand) {
  struct Case {
    const char* what;
    std::function<HRESULT(GXCda&)> run;
    unsigned long number;  // the error object's code, 0 for a client message
    int32_t state;
  };
  // The final state tells how far the command got. A statement the server refused still runs to
  // kFinished, a failed send stays at kNone, and a failure while reading results ends in kFailed.
  const std::vector<Case> cases = {
      {"unknown table", [](GXCda& c) { return c.executeDirect("select * from missing"); }, 0, GXCda::kFinished},
      {"unknown procedure",
       [](GXCda& c) {
         // Preparing the call succeeds for an unknown name; the refusal arrives only when it is
         // executed.
         EXPECT_EQ(c.prepareCall("no_such_proc"), GX_OK);
         return c.execute();
       },
       2812, GXCda::kFinished},
      {"send fails",
       [](GXCda& c) {
         gxct_fail_next("ct_send");
         return c.executeDirect("select a from t");
       },
       0, GXCda::kNone},
      {"results fail",
       [](GXCda& c) {
         gxct_fail_next("ct_results");
         return c.executeDirect("select a from t");
       },
       0, GXCda::kFailed},
      {"integer of a failed statement", [](GXCda& c) {
         CS_INT n = 0;
         return c.executeWithInteger("select count(*) from missing", &n, 1);
       },
       0, GXCda::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GXCda cda(Handle(), Conn());
    EXPECT_EQ(c.run(cda), kFailed);
    EXPECT_EQ(cda.state(), c.state);
    // A zero in the table means that the number is not checked for that case.
    if (c.number) {
      EXPECT_EQ(ErrorNumber(), c.number);
    }
    EXPECT_GT(Records(0x80310002), 0u);
  }
  // The connection still serves.
  GXCda after(Handle(), Conn());
  CS_INT n = 0;
  EXPECT_EQ(after.executeWithInteger("select count(*) from t", &n, 1), GX_OK);
  EXPECT_EQ(n, 3);
}

TEST_F(SybCda, DynamicStatementsArePreparedExecutedAndDeallocated) {
  GXCda cda(Handle(), Conn());
  ASSERT_EQ(cda.prepare("select b from t where a = ?", "stmt1"), GX_OK);
  ASSERT_EQ(cda.prepareExec("stmt1"), GX_OK);
  CS_DATAFMT param = IntFormat();
  CS_INT value = 2;
  // The value is added after prepareExec has started the command and before execute sends it. With
  // a = 2 the one matching row is "two".
  ASSERT_EQ(ct_param(cda.Command(), &param, &value, sizeof value, 0), CS_SUCCEED);
  ASSERT_EQ(cda.execute(), GX_OK);
  ASSERT_EQ(cda.state(), GXCda::kRows);
  char b[21] = {};
  CS_INT length = 0;
  CS_INT read = 0;
  ASSERT_EQ(cda.fetch(&read), GX_OK);
  // Reads the column without a bind. The string is then built from the returned length, not from a
  // terminator.
  ASSERT_EQ(cda.getData(1, b, sizeof b - 1, &length), GX_OK);
  EXPECT_EQ(std::string(b, length), "two");
  EXPECT_EQ(cda.fetch(&read), GX_SYB_NO_DATA);
  // The rows are finished with before the same command is used to deallocate the statement.
  cda.cleanupResults();
  EXPECT_EQ(cda.cleanupStmt("stmt1"), GX_OK);
  // Deallocated: it no longer executes.
  ASSERT_EQ(cda.prepareExec("stmt1") == GX_OK ? cda.execute() : kFailed, kFailed);
}

// What a registered procedure returns becomes its return status, so this one reports 1 without
// producing rows.
CS_INT ReturnsOne(gxct_call*, void*) { return 1; }
// Sends the rows of t and then status 0, giving the caller two results to read.
CS_INT ReturnsRows(gxct_call* call, void*) {
  gxct_call_rows(call, "select a from t order by a");
  return 0;
}

// Cancels the command that called it, as another thread's ct_cancel would.
CS_INT CancelsItsCaller(gxct_call*, void* cda) {
  static_cast<GXCda*>(cda)->cancel(CS_CANCEL_ALL);
  return 0;
}

TEST_F(SybCda, ACancelledCommandFails) {
  GXCda cda(Handle(), Conn());
  // The wrapper's address is passed as the procedure's data, so the cancel hits the very command
  // that is executing. It must stay valid until the procedure is unregistered.
  ASSERT_EQ(gxct_register_procedure("cancelled", CancelsItsCaller, &cda), CS_SUCCEED);
  ASSERT_EQ(cda.prepareCall("cancelled"), GX_OK);
  EXPECT_EQ(cda.execute(), kFailed);
  EXPECT_EQ(cda.state(), GXCda::kFinished);
  gxct_unregister_procedure("cancelled");
  // The connection still serves.
  GXCda after(Handle(), Conn());
  CS_INT n = 0;
  EXPECT_EQ(after.executeWithInteger("select count(*) from t", &n, 1), GX_OK);
  EXPECT_EQ(n, 3);
}

TEST_F(SybCda, AProcedureReturnStatusDecidesTheCall) {
  ASSERT_EQ(gxct_register_procedure("bad_status", ReturnsOne, nullptr), CS_SUCCEED);
  ASSERT_EQ(gxct_register_procedure("some_rows", ReturnsRows, nullptr), CS_SUCCEED);
  {
    GXCda cda(Handle(), Conn());
    ASSERT_EQ(cda.prepareCall("bad_status"), GX_OK);
    EXPECT_EQ(cda.execute(), kFailed);
    EXPECT_EQ(cda.state(), GXCda::kFinished);
    // The status can still be read after the call has failed because of it.
    EXPECT_EQ(cda.returnStatus(), 1);
  }
  GXCda cda(Handle(), Conn());
  ASSERT_EQ(cda.prepareCall("some_rows"), GX_OK);
  ASSERT_EQ(cda.execute(), GX_OK);
  // Execution stops at the rows; the status comes after them and has not been read yet.
  EXPECT_EQ(cda.state(), GXCda::kRows);
  CS_INT read = 0, rows = 0;
  CS_DATAFMT f = IntFormat();
  CS_INT a = 0;
  ASSERT_EQ(cda.bind(1, &f, &a, nullptr, nullptr), GX_OK);
  while (cda.fetch(&read) == GX_OK) ++rows;
  EXPECT_EQ(rows, 3);
  // Then the status result: status 0, the call's end.
  ASSERT_EQ(cda.getMoreResult(), GX_OK);
  EXPECT_EQ(cda.returnStatus(), 0);
  EXPECT_EQ(cda.getMoreResult(), GX_OK);
  // The first getMoreResult reads the status, and only the second finds nothing left and finishes
  // the command.
  EXPECT_EQ(cda.state(), GXCda::kFinished);
  gxct_unregister_procedure("bad_status");
  gxct_unregister_procedure("some_rows");
}

}  // namespace
}  // namespace sybtest

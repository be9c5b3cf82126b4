// Fixtures of the front end's tests: a temporary directory with gx.conf and a
// SQLite database, a context with a capturing event log and a binder that
// makes the SQLite test driver's modules in this process, and the front end
// initialised in it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "data_module.h"
#include "gx/binder.h"
#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/eventlog.h"
#include "gx/gds.h"
#include "gx/object.h"
#include "gx/value.h"
#include "sqlite_driver.h"
#include "sqlite_module.h"

namespace datatest {

namespace fs = std::filesystem;
using gx::testdriver::GXTestSqliteModuleOf;
using gx::testdriver::InitKind;

// Ends in the engine name that SetUp passes to GXSetEngineIdentity; the two have to be changed
// together.
inline constexpr char kInstanceKey[] = GX_GDS_SERVER_ROOT "\\CCS0";
// A class id the binder makes an object for that is no data module.
inline constexpr GUID kNotADriverId = GX_GUID(0x5A3E16F0, 0, 0, 0, 0, 0, 0, 0, 0, 0x16, 0xF0);
// The text form of kNotADriverId. gx.conf takes the text while TestBinder compares the binary id,
// so both must name the same class.
inline constexpr char kNotADriverText[] = "{5A3E16F0-0000-0000-0000-0000000016F0}";
// These three go into gx.conf as text and must agree with the CLSID_GXTestSqliteDriver ids that
// TestBinder::Bind compares with.
inline constexpr char kPlainDriverText[] = "{5A3E1601-1111-2222-3344-556677881601}";
inline constexpr char kFailingDriverText[] = "{5A3E1602-1111-2222-3344-556677881602}";
inline constexpr char kSlowDriverText[] = "{5A3E1603-1111-2222-3344-556677881603}";

// gx.conf as sections of "name = value" lines below the instance key.
class Conf {
 public:
  // A null argument leaves its line out, which lets a test configure an incomplete driver.
  // Driver(16, guid, "Ora", "5") fills section DAE\DRIVERS\16 with a quoted GUID, a quoted NAME
  // and PRIORITY = 5 without quotes. A second call for the same id adds lines to the section and
  // replaces none.
  Conf& Driver(unsigned long id, const char* guid, const char* name = nullptr, const char* priority = nullptr) {
    std::string& s = m_sections[std::string("DAE\\DRIVERS\\") + std::to_string(id)];
    if (guid) s += std::string("GUID = \"") + guid + "\"\n";
    if (name) s += std::string("NAME = \"") + name + "\"\n";
    if (priority) s += std::string("PRIORITY = ") + priority + "\n";
    return *this;
  }
  Conf& DataSource(const char* dsn, const char* driverName) {
    m_sections["DAE\\DATASOURCES"] += std::string(dsn) + " = \"" + driverName + "\"\n";
    return *this;
  }
  // Takes the line as it is, so quotes and the equals sign are up to the caller.
  Conf& Line(const std::string& section, const std::string& line) {
    m_sections[section] += line + "\n";
    return *this;
  }
  std::string Text() const {
    std::string text = std::string("[") + kInstanceKey + "]\n";
    // The map is sorted by section name as text, so the order of the builder calls is lost and
    // driver 16 is written before driver 2.
    for (const auto& [key, lines] : m_sections) text += std::string("[") + kInstanceKey + "\\" + key + "]\n" + lines;
    return text;
  }

 private:
  std::map<std::string, std::string> m_sections;
};

// Makes the test driver's classes (and an object that is no driver) without
// loading a library; counts its binds.
class TestBinder final : public IGXBinder {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXBinder, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT Bind(const GUID& classId, unsigned long, unsigned long, IGXObject*, IGXObject** out) override {
    *out = nullptr;
    // Counts the attempt before the class is looked up, so binds of unknown classes are included.
    ++binds;
    if (classId == CLSID_GXTestSqliteDriver) *out = static_cast<IGXModuleData*>(new GXTestSqliteModuleOf<InitKind::Plain>);
    if (classId == CLSID_GXTestSqliteDriver_FailInit)
      *out = static_cast<IGXModuleData*>(new GXTestSqliteModuleOf<InitKind::Fails>);
    if (classId == CLSID_GXTestSqliteDriver_SlowInit)
      *out = static_cast<IGXModuleData*>(new GXTestSqliteModuleOf<InitKind::Slow>);
    // Succeeds with an object that is no driver, so the bind works and the caller has to find out
    // for itself.
    if (classId == kNotADriverId) *out = GXCreateValList();
    // A class id that matched none of the above has left *out null.
    return *out ? GX_OK : GXE_BIND_NOCLASS;
  }
  HRESULT BindData(const GUID&, unsigned long, unsigned long, unsigned long, IGXObject*, unsigned char**,
                   unsigned long*) override {
    return GXE_NOTAVAILABLE;
  }
  // Atomic so that binds made from several threads are counted correctly.
  std::atomic<int> binds{0};

 private:
  GXBasic m_ref;
};

// A transaction: only its identity counts.
class FakeTrans final : public IGXTrans {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXTrans, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT Begin() override { return GX_OK; }
  HRESULT Commit(unsigned long, IGXObject** out) override {
    if (out) *out = nullptr;
    return GX_OK;
  }
  HRESULT Rollback() override { return GX_OK; }
  HRESULT CreateTrans(IGXTrans** out) override {
    if (out) *out = nullptr;
    return GXE_NOTAVAILABLE;
  }

 private:
  GXBasic m_ref;
};

// Gives each test its own directory and database. SetUp prepares only these; the front end starts
// when the test calls Start or StartPlain, and context, log, binder and module are null before
// that. Connect and Query go through the module, so they too need a started front end.
class DataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "data_test_XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs the string's own writable memory,
    // and the finished name is read from pattern afterwards.
    ASSERT_TRUE(mkdtemp(pattern.data()));
    m_dir = pattern;
    GXSetEngineIdentity("CCS0", 1);
    // Needs m_dir, as the database path is built from it. The three rows are what the tests count
    // on; the doubled quote in the last name is SQL for a single one.
    Sql("CREATE TABLE customers (id INTEGER, name TEXT, balance REAL, since DATE);"
        "INSERT INTO customers VALUES (1, 'Ann', 10.5, '2020-01-02'), (2, 'Bob', 20.25, '2021-03-04'),"
        " (3, 'O''Brien', 0, '2022-05-06');");
  }
  void TearDown() override {
    // The front end goes first, so that it is shut down before its database and configuration are
    // deleted. The configuration path is then reset because it is set for the whole process and
    // would point to a removed file.
    Stop();
    GXGDSSetConfigFile(nullptr);
    std::error_code ec;
    // With an error code argument a failed removal does not throw.
    fs::remove_all(m_dir, ec);
  }

  // Ends the front end of the last Start, if any.
  void Stop() {
    // Uninit comes before the references are dropped, and the module goes before the context it
    // was initialised with. Safe to repeat, since a null module is skipped. The log and the binder
    // are kept, so a test can still read them after Stop.
    if (module) module->Uninit(nullptr);
    module.reset();
    context.reset();
  }

  // Writes the configuration and starts the front end over it (after
  // ending the one of an earlier Start).
  void Start(const Conf& conf) {
    Stop();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the front end reads it.
    std::ofstream(Path("gx.conf")) << conf.Text();
    GXGDSSetConfigFile(Path("gx.conf").c_str());
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture);
    binder = GXPtr<TestBinder>::Adopt(new TestBinder);
    // The event log and the binder must be in the context before Init, because the context is the
    // only thing the module is given.
    context->SetObject("IID_IGXEventLog", 0, 0, 0, log.get(), 0, 0, 0);
    context->SetObject(GX_BINDER_NAME, 0, 0, 0, binder.get(), 0, 0, 0);
    module = GXPtr<GXDataModule>::Adopt(new GXDataModule);
    module->Init(context.get());
  }
  // ODBC (1) served by the plain test driver, the only one configured.
  void StartPlain() { Start(Conf().Driver(1, kPlainDriverText, "ODBC")); }

  std::string Path(const std::string& relative) const { return m_dir + "/" + relative; }
  // Opens its own connection to test.db, apart from the driver's. The assertions leave only this
  // function, so the test itself goes on after a failure here.
  void Sql(const std::string& sql) const {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Path("test.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  // Connection properties: the database, and more name/value pairs.
  GXPtr<IGXValList> Props(std::initializer_list<std::pair<const char*, const char*>> more = {}) const {
    auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListString(list.get(), "DB", Path("test.db").c_str());
    for (auto [name, value] : more) GXSetValListString(list.get(), name, value);
    return list;
  }
  // A failure is recorded but does not end the test; the default 1 is the driver that StartPlain
  // configures.
  GXPtr<IGXDataConn> Connect(unsigned long driver = 1) {
    GXPtr<IGXDataConn> conn;
    EXPECT_EQ(module->CreateConn(0, driver, Props().get(), conn.put()), GX_OK);
    return conn;
  }
  GXPtr<IGXQuery> Query(const char* sql) {
    GXPtr<IGXQuery> query;
    EXPECT_EQ(module->CreateQuery(query.put()), GX_OK);
    query->SetSQL(sql);
    return query;
  }
  // Counts from the last Start only, since each Start puts in a new log.
  size_t Logged(unsigned long id) const { return log->RecordsOf(id).size(); }
  static std::string ErrorCode(IUnknown* object) {
    GXPtr<IGXError> error;
    // The marker text makes an object without IGXError differ from one that has no error, for
    // which the code is an empty string.
    if (object->QueryInterface(IID_IGXError, error.put_void()) != GX_OK) return "<no IGXError>";
    char code[32] = {};
    error->GetErrorCode(code, sizeof code);
    return code;
  }
  static std::string ErrorMessage(IUnknown* object) {
    GXPtr<IGXError> error;
    if (object->QueryInterface(IID_IGXError, error.put_void()) != GX_OK) return "<no IGXError>";
    char message[256] = {};
    error->GetErrorMessage(nullptr, message, sizeof message);
    return message;
  }
  // Counts for the whole process and is not reset by Start, so compare two readings and not the
  // value itself.
  static unsigned long DriverConnections() { return gx::testdriver::Count().connections.load(); }

  std::string m_dir;
  GXPtr<IGXContext> context;
  GXPtr<GXEventLogCapture> log;
  GXPtr<TestBinder> binder;
  GXPtr<GXDataModule> module;
};

}  // namespace datatest

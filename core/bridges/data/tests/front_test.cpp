// From Java over the classic front end and the SQLite test driver: a
// connection made by a data source name set through ValList, queries, the
// value natives, a row added through Table, bad SQL and the error natives,
// a closed connection's codes.
#include <gtest/gtest.h>

#include <optional>

#include "data_test_support.h"
#include "gxjb_test_vm.h"

namespace {

// Each test runs one named step of the Java class DataProbe against a real module and compares the
// text it returns.
class FromJava : public datatest::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    m_ee = EE();
    ASSERT_NE(m_ee, nullptr);
    // The scope is opened before the first Java object is made, and TearDown closes it only after
    // the last call on m_module.
    m_scope.emplace(GXJvmEnv(m_ee), 512);
    Start(datatest::Conf().Driver(1, datatest::kPlainDriverText, "ODBC").DataSource("custdb", "ODBC"));
    m_module = GXJavaConstructorCOM("com/tavoware/data/DataModule", static_cast<IGXModuleData*>(module.get()));
    ASSERT_NE(m_module, nullptr);
  }
  void TearDown() override {
    // A pending exception fails the test here and is then cleared, because JNI does not allow
    // ordinary calls into Java while one is pending.
    EXPECT_FALSE(GXJvmEnv(m_ee)->ExceptionCheck());
    GXJvmEnv(m_ee)->ExceptionClear();
    // The wrapper lets go of the module before DataTest takes down its own side.
    execute_java_dynamic_method(m_ee, m_module, "COMClear", "()I");
    m_scope.reset();
    DataTest::TearDown();
  }
  // The transcript of a DataProbe step.
  std::string Probe(const char* step) {
    JNIEnv* env = GXJvmEnv(m_ee);
    jstring db = env->NewStringUTF(Path("test.db").c_str());
    jstring dsn = env->NewStringUTF("custdb");
    auto* got = reinterpret_cast<jstring>(execute_java_static_method(
        m_ee, FindClass(m_ee, "gxdatatest/DataProbe", 1), step,
        "(Lcom/tavoware/data/DataModule;Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;", m_module, db, dsn));
    // A throw becomes "(threw)", which no expected transcript contains, so the test fails with the
    // stack trace printed.
    if (env->ExceptionCheck()) {
      env->ExceptionDescribe();
      return "(threw)";
    }
    // The characters belong to the VM, so they are copied into the string before being released.
    const char* chars = got ? env->GetStringUTFChars(got, nullptr) : nullptr;
    std::string out = chars ? chars : "(null)";
    if (chars) env->ReleaseStringUTFChars(got, chars);
    return out;
  }

  ExecEnv* m_ee = nullptr;
  std::optional<GXJvmCallScope> m_scope;
  HObject* m_module = nullptr;
};

// The third row's name holds an apostrophe and its double is 0.0; both must come through
// unchanged.
TEST_F(FromJava, RowsReadThroughTheValueNatives) {
  EXPECT_EQ(Probe("read"),
            "columns=4\n"
            "column2=name\n"
            "ordinal=3\n"
            "buffer=Ann\n"
            "row=1,Ann,10.5,2020-01-02,Ann,false\n"
            "row=2,Bob,20.25,2021-03-04,Bob,false\n"
            "row=3,O'Brien,0.0,2022-05-06,O'Brien,false\n"
            "close=0\n");
}

// The zeros are the codes of each step; the last line reads the new row back through a query.
TEST_F(FromJava, RowAddedThroughTableReadsBack) {
  EXPECT_EQ(Probe("addRow"),
            "tablecolumns=4\nalloc=0\nint=0\nstring=0\ndouble=0\nadd=0\nback=Dee,1.25\n");
}

// Only fragments are matched, so other lines of the transcript may change freely.
TEST_F(FromJava, BadSqlThenTheErrorNatives) {
  const std::string got = Probe("badSql");
  EXPECT_NE(got.find("rs=null\n"), std::string::npos) << got;
  EXPECT_NE(got.find("message=near \"SELEC\": syntax error"), std::string::npos) << got;
  EXPECT_NE(got.find("prepared=null\npreparedMessage=prepared queries are not supported\n"), std::string::npos) << got;
}

// After the close, operations that return a code show it in hexadecimal, while the query, which
// returns an object, can only show null.
TEST_F(FromJava, ClosedConnectionCodesComeBackAsTheyAre) {
  EXPECT_EQ(Probe("closed"), "close=0\nprops=80160002\nreserve=80160002\nquery=null\ndriver=0\n");
}

}  // namespace

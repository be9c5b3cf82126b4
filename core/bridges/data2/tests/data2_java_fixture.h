// The JDBC-style front end and its ODBC driver on SQLite (data source
// "books", through unixODBC), with the VM of the bridge tests: Data2Module
// wraps the front end's module, and the Java probe's steps run over it.
#pragma once

#include <sqlite3.h>

#include <optional>
#include <string>

#include "data2_module.h"
#include "driver_binder.h"
#include "gxjb_test_vm.h"
#include "odbc2_test_support.h"

namespace jbdata2test {

class Data2Java : public odbctest::Odbc2Test {
 protected:
  void SetUp() override {
    Odbc2Test::SetUp();
    m_ee = EE();
    ASSERT_NE(m_ee, nullptr);
    m_scope.emplace(GXJvmEnv(m_ee), 512);
    WriteSharedDataSources("");
    std::remove(SharedSqlitePath().c_str());
    odbctest::Conf conf = Conf2();
    conf.Line("DAE2\\DRIVERS\\1", std::string("GUID = \"") + kOdbc2ClassId + "\"")
        .Line("DAE2\\DRIVERS\\1", "ENABLE = 1")
        .Line("DAE2\\DRIVERS\\1", "PRIORITY = 1")
        .Line("DAE2\\DATASOURCES", "books = \"ODBC\"");
    beforeInit = [this](IGXContext* c) { c->SetObject(GX_BINDER_NAME, 0, 0, 0, m_binder.get(), 0, 0, 0); };
    afterStop = [this] {
      if (front) front->Uninit(nullptr);
      front.reset();
    };
    Start(conf.Library(1, odbctest::kDriverManager));
    front = GXPtr<GXData2Module>::Adopt(new GXData2Module);
    ASSERT_EQ(front->Init(context.get()), GX_OK) << AllRecords();
    // The driver object finds the front end in the context, as in an engine.
    context->SetObject(GX_DATA2_MODULE_NAME, 0, 0, 0, static_cast<IGXData2Module*>(front.get()), 0, 0, 0);
    m_context = GXJavaConstructorCOM("com/tavoware/types/COM", context.get());
    ASSERT_NE(m_context, nullptr);
    m_module = GXJavaConstructorCOM("com/tavoware/data2/Data2Module", static_cast<IGXData2Module*>(front.get()));
    ASSERT_NE(m_module, nullptr);
  }
  void TearDown() override {
    JNIEnv* env = GXJvmEnv(m_ee);
    EXPECT_FALSE(env->ExceptionCheck());
    env->ExceptionClear();
    for (HObject* o : {m_module, m_context})
      if (o) execute_java_dynamic_method(m_ee, o, "COMClear", "()I");
    if (context) context->SetObject(GX_DATA2_MODULE_NAME, 0, 0, 0, nullptr, 0, 0, 0);
    m_scope.reset();
    Odbc2Test::TearDown();
  }

  // The transcript of a Data2Probe step over data source "books".
  std::string Probe(const char* step) {
    JNIEnv* env = GXJvmEnv(m_ee);
    jstring dsn = env->NewStringUTF("books");
    auto* got = reinterpret_cast<jstring>(execute_java_static_method(
        m_ee, FindClass(m_ee, "gxdata2test/Data2Probe", 1), step,
        "(Lcom/tavoware/data2/Data2Module;Ljava/lang/String;Lcom/tavoware/types/COM;)Ljava/lang/String;", m_module,
        dsn, m_context));
    if (env->ExceptionCheck()) {
      env->ExceptionDescribe();
      env->ExceptionClear();
      return "(threw)";
    }
    const char* chars = got ? env->GetStringUTFChars(got, nullptr) : nullptr;
    std::string out = chars ? chars : "(null)";
    if (chars) env->ReleaseStringUTFChars(got, chars);
    return out;
  }

  // The rows of `sql` on the SQLite file, read natively: fields joined by
  // '|' (NULL as "null", blobs in hex), rows by '\n'.
  static std::string Rows(const std::string& sql) {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(SharedSqlitePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return "(no db)";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
          if (i) out += "|";
          const int type = sqlite3_column_type(st, i);
          if (type == SQLITE_NULL) {
            out += "null";
          } else if (type == SQLITE_BLOB) {
            const auto* b = static_cast<const unsigned char*>(sqlite3_column_blob(st, i));
            static const char* digits = "0123456789abcdef";
            for (int k = 0; k < sqlite3_column_bytes(st, i); ++k) {
              out += digits[b[k] >> 4];
              out += digits[b[k] & 15];
            }
          } else {
            out += reinterpret_cast<const char*>(sqlite3_column_text(st, i));
          }
        }
        out += "\n";
      }
    } else {
      out = std::string("(") + sqlite3_errmsg(db) + ")";
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
  }

  ExecEnv* m_ee = nullptr;
  std::optional<GXJvmCallScope> m_scope;
  GXPtr<DriverBinder> m_binder = GXPtr<DriverBinder>::Adopt(new DriverBinder);
  GXPtr<GXData2Module> front;
  HObject* m_module = nullptr;
  HObject* m_context = nullptr;
};

}  // namespace jbdata2test

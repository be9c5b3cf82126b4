// SQLParser's natives over the SQL parser module: outer joins for two
// databases, a translation of 255 characters whole, a longer one and a null
// text refused with null (never a cut text).
#include <gtest/gtest.h>

#include <string>

#include "gxjb_test_vm.h"
#include "sql_parser_module.h"

namespace {

// Calls go through a real Java SQLParser object by method name and signature, so the binding of
// each native is tested along with the translation.
class SQLParserNatives : public BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    m_parser = GXJavaConstructorCOM("com/tavoware/sqlparse/SQLParser", static_cast<IGXSQLParser*>(parser.get()));
    ASSERT_NE(m_parser, nullptr);
  }
  // COMClear makes the Java object let go of its pointer before the base fixture is torn down; the
  // parser member goes later, with the fixture object.
  void TearDown() override {
    execute_java_dynamic_method(m_ee, m_parser, "COMClear", "()I");
    BridgeTest::TearDown();
  }
  // A null database or sql reaches the native as a Java null, and the middle argument is null in
  // every call. Text turns a null result into "(null)", so a refusal compares like any other text.
  std::string Native(const char* method, const char* database, const char* sql) {
    jstring db = database ? Env()->NewStringUTF(database) : nullptr;
    jstring text = sql ? Env()->NewStringUTF(sql) : nullptr;
    auto* got = GXJvmHandle<Hjava_lang_String>(reinterpret_cast<jobject>(execute_java_dynamic_method(
        m_ee, m_parser, method, "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;", db,
        nullptr, text)));
    return Text(got);
  }

  GXPtr<GXSQLParser> parser = GXPtr<GXSQLParser>::Adopt(new GXSQLParser);
  HObject* m_parser = nullptr;
};

TEST_F(SQLParserNatives, TranslationsWholeOrNull) {
  const std::string select = "SELECT * FROM a WHERE a.x = '";
  // The prefix has 29 characters, so 225 v's and the closing quote make 255, which with the
  // terminator just fills the 256 bytes of String<256>. One more v makes 256 characters, which no
  // longer fit.
  const std::string fits = select + std::string(255 - select.size() - 1, 'v') + "'";
  const std::string longer = select + std::string(256 - select.size() - 1, 'v') + "'";
  ASSERT_EQ(fits.size(), 255u);
  const struct {
    const char* database;
    std::string sql;
    std::string expected;
  } cases[] = {
      {"Microsoft SQL Server", "SELECT * FROM a, b WHERE a.x = b.y(+) AND a.z(+) = b.w",
       "SELECT * FROM a, b WHERE a.x *= b.y   AND a.z =*   b.w"},
      {"Informix", "SELECT * FROM a, b WHERE a.x = b.y(+)", "SELECT * FROM a, OUTER  b WHERE a.x = b.y   "},
      {"Oracle", fits, fits},
      {"Oracle", longer, "(null)"},
  };
  // Both natives get the same input and must give the same output; the second is not tested as the
  // inverse of the first.
  for (const auto& c : cases) {
    EXPECT_EQ(Native("tavosqlToNativeSQLnative", c.database, c.sql.c_str()), c.expected) << c.database << " " << c.sql.size();
    EXPECT_EQ(Native("nativeSQLToTavoSQLnative", c.database, c.sql.c_str()), c.expected) << c.database << " " << c.sql.size();
  }
  EXPECT_EQ(Native("tavosqlToNativeSQLnative", "Oracle", nullptr), "(null)");
}

}  // namespace

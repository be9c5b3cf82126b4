// The module: what its Init registers, its interfaces, how a driver receives
// it through its holder and converts in place, the output size rules, many
// threads at once, and the library loaded by class id as the engine loads it.
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "gx/context_functions.h"
#include "gx/factory.h"
#include "gx/holder.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "sql_parser_module.h"

namespace {

GXPtr<GXSQLParser> NewParser() { return GXPtr<GXSQLParser>::Adopt(new GXSQLParser); }
GXPtr<IGXContext> NewContext() { return GXPtr<IGXContext>::Adopt(GXCreateContext()); }

// A driver as the data source drivers hold the parser: a service slot behind
// an IGXSQLParserClient holder, filled by GXUseContext.
class FakeDriver final : public IGXObject {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXSQLParserClient, &m_holder}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT SetSQLParser(IGXObject* o) { return m_parser.Set(o); }
  HRESULT GetSQLParser(IGXObject** out) { return m_parser.GetObject(out); }
  GXPtr<IGXSQLParser> Parser() const { return m_parser.Get(); }

 private:
  GXBasic m_ref;
  mutex_t m_mutex;
  GXServiceSlot<IGXSQLParser> m_parser{IID_IGXSQLParser, m_mutex};
  GXHolder<FakeDriver, IGXSQLParserClient, &FakeDriver::SetSQLParser, &FakeDriver::GetSQLParser> m_holder{this};
};

TEST(SqlParserModule, InitRegistersTheParserForTheDrivers) {
  GXPtr<IGXContext> context = NewContext();
  GXPtr<GXSQLParser> parser = NewParser();
  ASSERT_EQ(parser->Init(context.get()), GX_OK);
  EXPECT_EQ(parser->Init(context.get()), GX_OK);
  EXPECT_EQ(parser->InitCount(), 2u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(parser->Uninit(nullptr), GX_OK);
  EXPECT_EQ(parser->InitCount(), 0u);

  GXPtr<FakeDriver> driver = GXPtr<FakeDriver>::Adopt(new FakeDriver);
  ASSERT_EQ(GXUseContext(driver.get(), context.get(), GX_SQLPARSER_NAME, &IID_IGXSQLParserClient), GX_OK);
  GXPtr<IGXSQLParser> held = driver->Parser();
  ASSERT_EQ(held.get(), static_cast<IGXSQLParser*>(parser.get()));

  // The driver converts its own statement buffer in place, giving its
  // capacity less one, so the text may grow to the buffer's end.
  char buffer[80];
  std::strcpy(buffer, "SELECT * FROM a, b WHERE a.x = b.y(+) {}");
  char db[] = "DB2/LINUX", version[] = "11.5";
  ASSERT_EQ(held->TavoSQLToNativeSQL(db, version, buffer, buffer, sizeof buffer - 1), GX_OK);
  EXPECT_STREQ(buffer, "SELECT * FROM a LEFT OUTER JOIN b ON a.x = b.y");
  // A statement whose joins cannot be written faithfully is refused, the
  // buffer as it was.
  std::strcpy(buffer, "SELECT * FROM a, b WHERE a.x = b.y(+) AND a.z(+) = b.w");
  EXPECT_EQ(held->TavoSQLToNativeSQL(db, version, buffer, buffer, sizeof buffer - 1), GXE_SQLPARSER_NOREWRITE);
  EXPECT_STREQ(buffer, "SELECT * FROM a, b WHERE a.x = b.y(+) AND a.z(+) = b.w");
  context->SetObject(GX_SQLPARSER_NAME, 0, 0, 0, nullptr, 0, 0, 0);
}

// An object registered in a context that says when the context lets it go.
class EndProbe final : public IGXObject {
 public:
  explicit EndProbe(bool* ended) : m_ended(ended) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

 private:
  ~EndProbe() { *m_ended = true; }
  GXBasic m_ref;
  bool* m_ended;
};

// The context holds the parser under its name: a parser that kept the
// context past its last Uninit kept both, and everything registered there,
// alive for good.
TEST(SqlParserModule, TheContextEndsAfterTheLastUninit) {
  struct Case {
    const char* what;
    int inits, uninits;
    bool contextEnds;
  };
  const Case cases[] = {
      {"one Init, one Uninit", 1, 1, true},
      {"two Inits, two Uninits", 2, 2, true},
      {"two Inits, one Uninit: still in use", 2, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool ended = false;
    GXPtr<GXSQLParser> parser = NewParser();
    {
      GXPtr<IGXContext> context = NewContext();
      EndProbe* probe = new EndProbe(&ended);
      context->SetObject("probe", 0, 0, 0, probe, 0, 0, 0);
      probe->Release();
      for (int i = 0; i < c.inits; ++i) ASSERT_EQ(parser->Init(context.get()), GX_OK);
      for (int i = 0; i < c.uninits; ++i) ASSERT_EQ(parser->Uninit(nullptr), GX_OK);
    }
    EXPECT_EQ(ended, c.contextEnds);
    // Only the test's reference is left once the context has gone.
    if (c.contextEnds) {
      EXPECT_EQ(parser->AddRef(), 2u);
      parser->Release();
    } else {
      parser->Uninit(nullptr);
      EXPECT_TRUE(ended);
    }
  }
}

TEST(SqlParserModule, Interfaces) {
  GXPtr<GXSQLParser> parser = NewParser();
  for (const GUID* iid : {&IID_IUnknown, &IID_IGXObject, &IID_IGXModule, &IID_IGXSQLParser}) {
    void* out = nullptr;
    EXPECT_EQ(parser->QueryInterface(*iid, &out), GX_OK);
    EXPECT_EQ(out, static_cast<IGXSQLParser*>(parser.get()));
    static_cast<IGXObject*>(out)->Release();
  }
  void* out = &out;
  EXPECT_EQ(parser->QueryInterface(IID_IGXSQLParserClient, &out), GXE_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(parser->QueryInterface(IID_IGXSQLParser, nullptr), GXE_POINTER);
  // Without a context Init only counts.
  EXPECT_EQ(parser->Init(nullptr), GX_OK);
  EXPECT_EQ(parser->InitCount(), 1u);
}

TEST(SqlParserModule, OutputSizeAndArguments) {
  GXPtr<GXSQLParser> parser = NewParser();
  char db[] = "Informix";
  char in[] = "SELECT * FROM a, b WHERE a.x = b.y(+)";  // 37 characters, 44 converted
  const std::string expected = "SELECT * FROM a, OUTER  b WHERE a.x = b.y   ";

  // Too small: a failure, and the caller's buffer (here the input) as it was.
  char inPlace[64];
  std::strcpy(inPlace, in);
  EXPECT_EQ(parser->TavoSQLToNativeSQL(db, nullptr, inPlace, inPlace, expected.size() - 1), GXE_SQLPARSER_NOROOM);
  EXPECT_STREQ(inPlace, in);
  std::string untouched(10, 'x');
  EXPECT_EQ(parser->NativeSQLToTavoSQL(db, nullptr, in, untouched.data(), 0), GXE_SQLPARSER_NOROOM);
  EXPECT_EQ(untouched, std::string(10, 'x'));

  // Exactly fitting: the result and a terminating zero after it.
  std::string exact(expected.size() + 2, 'x');
  ASSERT_EQ(parser->TavoSQLToNativeSQL(db, nullptr, in, exact.data(), expected.size()), GX_OK);
  EXPECT_EQ(exact, expected + '\0' + 'x');
  // Larger: the rest of the size is zero bytes, nothing past it is written.
  std::string roomy(expected.size() + 5, 'x');
  ASSERT_EQ(parser->TavoSQLToNativeSQL(db, nullptr, in, roomy.data(), expected.size() + 3), GX_OK);
  EXPECT_EQ(roomy, expected + std::string(3, '\0') + "xx");

  EXPECT_EQ(parser->TavoSQLToNativeSQL(db, nullptr, nullptr, roomy.data(), 10), GXE_POINTER);
  EXPECT_EQ(parser->TavoSQLToNativeSQL(db, nullptr, in, nullptr, 10), GX_OK);
  // No database name: no family, nothing dropped; comments still go.
  char commented[] = "SELECT a AS x FROM t -- note";
  char out[64];
  ASSERT_EQ(parser->TavoSQLToNativeSQL(nullptr, nullptr, commented, out, sizeof out - 1), GX_OK);
  EXPECT_STREQ(out, "SELECT a AS x FROM t -- note");
}

// No lock and no shared scanner: threads converting different statements at
// once each get exactly their own result.
TEST(SqlParserModule, ThreadsConvertAtOnce) {
  GXPtr<GXSQLParser> parser = NewParser();
  struct Work {
    std::string db, in, out;
  };
  std::vector<Work> work;
  for (int i = 0; i < 8; ++i) {
    std::string n = std::to_string(i);
    switch (i % 4) {
      case 0: work.push_back({"DB2", "SELECT * FROM a" + n + ", b WHERE a" + n + ".x = b.y(+) AND a" + n + ".z = 1",
                              "SELECT * FROM a" + n + " LEFT OUTER JOIN b ON a" + n + ".x = b.y WHERE a" + n +
                                  ".z = 1"});
        break;
      case 1: work.push_back({"Sybase", "SELECT c" + n + " FROM a, b WHERE a.x(+) = b.y" + n,
                              "SELECT c" + n + " FROM a, b WHERE a.x =*   b.y" + n}); break;
      case 2: work.push_back({"Informix", "SELECT * FROM a, b" + n + " WHERE a.x = b" + n + ".y(+)",
                              "SELECT * FROM a, OUTER  b" + n + " WHERE a.x = b" + n + ".y   "}); break;
      default: work.push_back({"sqlserver", "SELECT a AS k" + n + " FROM t { c }", "SELECT a  k" + n + " FROM t "});
    }
  }
  std::vector<int> wrong(work.size(), 0);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < work.size(); ++t) {
    threads.emplace_back([&, t] {
      std::vector<char> db(work[t].db.begin(), work[t].db.end()), buffer(256);
      db.push_back('\0');
      for (int round = 0; round < 2000; ++round) {
        std::strcpy(buffer.data(), work[t].in.c_str());
        if (parser->TavoSQLToNativeSQL(db.data(), nullptr, buffer.data(), buffer.data(), buffer.size() - 1) != GX_OK ||
            work[t].out != buffer.data())
          ++wrong[t];
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (size_t t = 0; t < work.size(); ++t) EXPECT_EQ(wrong[t], 0) << work[t].in;
}

TEST(SqlParserModule, LoadedByClassIdLikeTheEngine) {
  void* library = dlopen(GX_SQLPARSER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  using GetClassObject = HRESULT (*)(const GUID&, const GUID&, void**);
  auto get = reinterpret_cast<GetClassObject>(dlsym(library, "DllGetClassObject"));
  ASSERT_NE(get, nullptr);
  GXPtr<IGXObjectFactory> factory;
  ASSERT_EQ(get(CLSID_GXSQLParser_Basic, IID_IClassFactory, factory.put_void()), GX_OK);
  GXPtr<IGXModule> module;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IGXModule, module.put_void()), GX_OK);
  factory.reset();

  GXPtr<IGXContext> context = NewContext();
  ASSERT_EQ(module->Init(context.get()), GX_OK);
  GXPtr<IGXSQLParser> parser;
  ASSERT_EQ(GXContextGetObject(context.get(), GX_SQLPARSER_NAME, IID_IGXSQLParser, parser.put_void()), GX_OK);
  char db[] = "SQL Server";
  char sql[64] = "SELECT * FROM a, b WHERE a.x = b.y(+)";
  ASSERT_EQ(parser->TavoSQLToNativeSQL(db, nullptr, sql, sql, sizeof sql - 1), GX_OK);
  EXPECT_STREQ(sql, "SELECT * FROM a, b WHERE a.x *= b.y  ");
  context->SetObject(GX_SQLPARSER_NAME, 0, 0, 0, nullptr, 0, 0, 0);
  // The engine never unloads a module library; neither does this test.
}

}  // namespace

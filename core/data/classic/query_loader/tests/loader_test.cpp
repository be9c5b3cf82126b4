// The loader module: the search along locales and QUERY\PATH, the cache of
// parsed files, the codes of missing and malformed files, and whole files
// loaded as hierarchical queries over the SQLite test driver.
#include <sys/stat.h>
#include <utime.h>

#include "data_conn_set.h"
#include "gx/file_search.h"
#include "gx/last_uninit_cases.h"
#include "gx/nls.h"
#include "hier_test_support.h"
#include "loadq_module.h"

namespace {

// A real environment that names a locale of the test's choosing (the
// directories searched come from it) and a character set of its own.
class NamedEnvironment final : public IGXNLSEnvironment {
 public:
  // The real environment is created with a fixed locale, so conversions and number formats do not
  // depend on the locale name a test picks for the directory search.
  NamedEnvironment(std::string locale, std::string charset) : m_locale(std::move(locale)), m_charset(std::move(charset)) {
    GXNLSSettings settings;
    settings.locale = "C.UTF-8";
    EXPECT_EQ(GXCreateNLSEnvironment(settings, m_real.put()), GX_OK);
  }
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXNLSEnvironment, this}});
  }
  // The count starts at 1 for the stack object itself and Release only counts, so a balanced set
  // of references never tries to free it.
  unsigned long AddRef() override { return ++m_refs; }
  unsigned long Release() override { return --m_refs; }  // lives on the test's stack
  HRESULT GetLocaleName(char* out, unsigned long size) override { return Copy(m_locale, out, size); }
  HRESULT GetCharset(char* out, unsigned long size) override { return Copy(m_charset, out, size); }
  HRESULT GetDefaultFileCharset(char* out, unsigned long size) override { return Copy(m_charset, out, size); }
  bool CanSkipConversion() override { return true; }
  HRESULT GetConversionContext(IGXNLSConversionContext** out) override { return m_real->GetConversionContext(out); }
  // No locale table and, below, no month, day or pattern texts: these tests need only the names,
  // the conversion and the number settings.
  HRESULT GetLocaleTable(IGXNLSLocaleTable** out) override {
    *out = nullptr;
    return GXE_NOTAVAILABLE;
  }
  HRESULT GetNumberFormat(GXNLSNumberFormat* out) override { return m_real->GetNumberFormat(out); }
  HRESULT GetPatternSettings(bool* local) override { return m_real->GetPatternSettings(local); }
  HRESULT GetMonthName(unsigned long, bool, uint16_t*, unsigned long) override { return GXE_NOTAVAILABLE; }
  HRESULT GetDayName(unsigned long, bool, uint16_t*, unsigned long) override { return GXE_NOTAVAILABLE; }
  HRESULT GetAMPMDesignator(bool, uint16_t*, unsigned long) override { return GXE_NOTAVAILABLE; }
  HRESULT GetDefaultDatePattern(uint16_t*, unsigned long) override { return GXE_NOTAVAILABLE; }

 private:
  static HRESULT Copy(const std::string& text, char* out, unsigned long size) {
    // The terminator must fit as well: "UTF-8" needs a buffer of 6 bytes.
    if (text.size() + 1 > size) return GXE_NOTAVAILABLE;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return GX_OK;
  }
  std::string m_locale, m_charset;
  GXPtr<IGXNLSEnvironment> m_real;
  unsigned long m_refs = 1;
};

// Installs an environment for the current thread as long as the object lives. Declare it after the
// environment, so that it is destroyed first and the thread never keeps a pointer to a dead
// object. The destructor sets fixed values, no environment and international mode off, and does
// not bring back earlier ones, so two of these must not be nested.
class ThreadEnvironment {
 public:
  explicit ThreadEnvironment(IGXNLSEnvironment* env) {
    GXSetInternational(true);
    GXSetThreadNLSEnvironment(env);
  }
  ~ThreadEnvironment() {
    GXSetThreadNLSEnvironment(nullptr);
    GXSetInternational(false);
  }
};

class LoaderTest : public hiertest::HierTest {
 protected:
  // The base runs first because m_dir belongs to it. The working directory is shared by the whole
  // process, so the old one is kept for TearDown to go back to.
  void SetUp() override {
    HierTest::SetUp();
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    m_cwd = cwd;
    ASSERT_EQ(chdir(m_dir.c_str()), 0);  // relative names start in the working directory
  }
  void TearDown() override {
    // Uninit comes before the reset: the context and the cached sets hold references to the
    // loader, so dropping the test's own reference would not end it.
    if (loader) loader->Uninit(nullptr);
    loader.reset();
    EXPECT_EQ(chdir(m_cwd.c_str()), 0);
    HierTest::TearDown();
  }
  // Starts the loader with QUERY\PATH set to `path` (null: no PATH).
  void StartLoader(const char* path) {
    datatest::Conf conf = datatest::Conf().Driver(1, datatest::kPlainDriverText, "ODBC");
    if (path) conf.Line("QUERY", std::string("PATH = \"") + path + "\"");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the next line names it as the configuration and before Init runs.
    std::ofstream(Path("gx.conf")) << conf.Text();
    GXGDSSetConfigFile(Path("gx.conf").c_str());
    loader = GXPtr<GXLoadQueryModule>::Adopt(new GXLoadQueryModule);
    loader->Init(context.get());
  }
  // Creates the directories on the way, so a test can place a file anywhere under m_dir. Binary
  // mode keeps the line ends exactly as given.
  void Write(const std::string& relative, const std::string& text) const {
    std::filesystem::create_directories(std::filesystem::path(Path(relative)).parent_path());
    std::ofstream(Path(relative), std::ios::binary | std::ios::trunc) << text;
  }
  // Moves the modification time back and leaves size and content alone, so a test can show a
  // change of time by itself and need not wait for the clock.
  void Age(const std::string& relative, long seconds) const {
    struct stat st {};
    ::stat(Path(relative).c_str(), &st);
    struct utimbuf times {st.st_atime, st.st_mtime - seconds};
    ::utime(Path(relative).c_str(), &times);
  }
  // The SQL of a loaded query, or "<code>".
  std::string Sql(const char* file, const char* name, IGXValList* values = nullptr) {
    GXPtr<IGXQuery> query;
    HRESULT hr = loader->LoadQuery(file, name, 1, values, query.put());
    // The same form as Code() gives, so one string comparison checks either the SQL or the
    // failure.
    if (hr != GX_OK) return "<" + std::to_string(hr) + ">";
    GXPtr<IGXBuffer> sql;
    query->GetSQL(sql.put());
    return sql ? reinterpret_cast<const char*>(sql->GetAddress()) : "";
  }

  GXPtr<GXLoadQueryModule> loader;
  std::string m_cwd;
};

std::string Code(HRESULT hr) { return "<" + std::to_string(hr) + ">"; }

// Each file's SQL names the directory it lies in, so the text that comes back tells which
// candidate won. The line end after it becomes a blank, hence the trailing blank in the expected
// strings.
TEST_F(LoaderTest, TheSearchGoesAlongLocalesThenThePath) {
  StartLoader("a;;b");
  // This file is neither in the working directory nor under "a", so finding it proves that the
  // search goes on past the empty entry to the last one.
  Write("b/./only_b.gxq", "query q\nfrom b\n");
  Write("a/./both.gxq", "query q\nfrom a\n");
  Write("b/./both.gxq", "query q\nfrom b\n");
  Write("./here.gxq", "query q\nfrom here\n");
  Write("a/./here.gxq", "query q\nfrom a\n");
  Write("fr/here.gxq", "query q\nfrom fr\n");
  Write("a/fr/both.gxq", "query q\nfrom a/fr\n");
  EXPECT_EQ(Sql("only_b.gxq", "q"), "from b ");
  EXPECT_EQ(Sql("both.gxq", "q"), "from a ");
  EXPECT_EQ(Sql("here.gxq", "q"), "from here ");   // the working directory first
  EXPECT_EQ(Sql((m_dir + "/b/only_b.gxq").c_str(), "q"), "from b ");   // absolute
  {
    // The locale is fr_FR but the files lie under "fr", so the search must also try the language
    // without its region.
    NamedEnvironment fr("fr_FR", "UTF-8");
    ThreadEnvironment on(&fr);
    EXPECT_EQ(Sql("here.gxq", "q"), "from fr ");     // the locale's directory before "."
    EXPECT_EQ(Sql("both.gxq", "q"), "from a/fr ");   // a/fr before a/.
  }
  // The empty entry is a directory from the root: an absolute directory in PATH finds it too.
  EXPECT_EQ(Sql("nowhere.gxq", "q"), Code(GXE_LQ_NOTFOUND));
  // One message for the whole failed search, however many directories were tried, and it quotes
  // PATH as configured, with its empty entry.
  ASSERT_EQ(Logged(GXM_LQ_NOTFOUND), 1u);
  EXPECT_NE(log->RecordsOf(GXM_LQ_NOTFOUND)[0].text.find("\"a;;b\""), std::string::npos);
  // With true, inner empty entries are kept and a trailing separator adds none: "a;;b" gives three
  // entries, "a;" one, and an empty text a single empty entry. With false, empty entries are
  // dropped, so "a;;b;" gives two.
  EXPECT_EQ(GXSplitSearchPath("a;;b", true), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(GXSplitSearchPath("a;", true), (std::vector<std::string>{"a"}));
  EXPECT_EQ(GXSplitSearchPath("", true), (std::vector<std::string>{""}));
  EXPECT_EQ(GXSplitSearchPath("a;;b;", false), (std::vector<std::string>{"a", "b"}));
}

TEST_F(LoaderTest, AMissingPathIsLoggedOncePerSearch) {
  StartLoader(nullptr);
  NamedEnvironment fr("fr_FR", "UTF-8");
  // This locale gives the search several directories to try, so a message logged per directory
  // would show up as a count above 1.
  ThreadEnvironment on(&fr);
  EXPECT_EQ(Sql("none.gxq", "q"), Code(GXE_LQ_NOTFOUND));
  EXPECT_EQ(Logged(GXM_LQ_NOPATH), 1u);
  EXPECT_EQ(Logged(GXM_LQ_NOTFOUND), 1u);
  Write("fr_FR/x.gxq", "query q\nselect 1\n");
  EXPECT_EQ(Sql("x.gxq", "q"), "select 1 ");   // found under the first locale: no path needed
  // Still 1 from the first search: the second one ended before it needed PATH.
  EXPECT_EQ(Logged(GXM_LQ_NOPATH), 1u);
}

// ParseCount tells a cached answer from a fresh read, since the SQL alone can look the same in
// both cases.
TEST_F(LoaderTest, TheCacheFollowsTheFile) {
  StartLoader(nullptr);
  Write("c.gxq", "query q\nselect 1\n");
  EXPECT_EQ(Sql("c.gxq", "q"), "select 1 ");
  EXPECT_EQ(Sql("c.gxq", "q"), "select 1 ");
  // Two loads, one parse: the second was answered from the cache.
  EXPECT_EQ(loader->ParseCount(), 1u);
  Age("c.gxq", 100);                                   // touched
  EXPECT_EQ(Sql("c.gxq", "q"), "select 1 ");
  EXPECT_EQ(loader->ParseCount(), 2u);
  // The text is one byte longer than before, so the change shows in the size and does not hang on
  // the clock's resolution.
  Write("c.gxq", "query q\nselect 22\n");              // another size
  EXPECT_EQ(Sql("c.gxq", "q"), "select 22 ");
  EXPECT_EQ(loader->ParseCount(), 3u);
  {
    // The same file under another character set is parsed again, because its bytes could convert
    // to different text. This one is plain ASCII, so the SQL is equal and only the counts differ.
    NamedEnvironment latin("C", "ISO-8859-1");
    ThreadEnvironment on(&latin);
    EXPECT_EQ(Sql("c.gxq", "q"), "select 22 ");
  }
  EXPECT_EQ(loader->ParseCount(), 4u);
  EXPECT_EQ(loader->CachedCount(), 2u);                // one entry per character set
  std::filesystem::remove(Path("c.gxq"));
  EXPECT_EQ(Sql("c.gxq", "q"), Code(GXE_LQ_NOTFOUND));
  EXPECT_EQ(Logged(GXM_LQ_NOTFOUND), 1u);
  // The failed load dropped the entry it looked for; the one for the other character set stays, so
  // 2 becomes 1.
  EXPECT_EQ(loader->CachedCount(), 1u);
}

TEST_F(LoaderTest, MissingEmptyAndMalformedFiles) {
  StartLoader(nullptr);
  Write("empty.gxq", "");
  // Not empty by size, so it reaches the reader, which finds only blanks where a header must be.
  Write("blank.gxq", "   \n");
  // The reader skips "t" as the section's own name and then expects "to", so "ON" makes the join
  // malformed.
  Write("bad.gxq", "query q\nselect 1\nJOIN t ON x\n");
  Write("ok.gxq", "query Q1\nselect 1\n");
  struct Case {
    const char* file;
    const char* name;
    HRESULT result;
    unsigned long message;
  } cases[] = {
      {"missing.gxq", "q", GXE_LQ_NOTFOUND, GXM_LQ_NOTFOUND},
      {"empty.gxq", "q", GXE_LQ_NOTFOUND, GXM_LQ_NOTFOUND},   // size 0 counts as absent
      {"blank.gxq", "q", GXE_VAL_INVALID, GXM_LQ_NOHEADER},
      {"bad.gxq", "q", GXE_VAL_INVALID, GXM_LQ_BADJOIN},
      {"ok.gxq", "q1", GXE_NOTAVAILABLE, 0},                  // names compared with case
  };
  for (const Case& c : cases) {
    // The missing and the empty file share a message and the log grows over the whole loop, so
    // each case checks for one more than before. A message of 0 means that the log is not checked.
    const size_t before = c.message ? Logged(c.message) : 0;
    EXPECT_EQ(Sql(c.file, c.name), Code(c.result)) << c.file;
    if (c.message) {
      EXPECT_EQ(Logged(c.message), before + 1) << c.file;
    }
  }
  // That is ok.gxq: asking for a section it lacks fails the load but does not undo the parse.
  EXPECT_EQ(loader->CachedCount(), 1u);   // only the file that parsed
  GXPtr<IGXQuery> query;
  EXPECT_EQ(loader->LoadQuery(nullptr, "q", 0, nullptr, query.put()), GXE_POINTER);
  EXPECT_EQ(loader->LoadQuery("ok.gxq", "Q1", 0, nullptr, nullptr), GXE_POINTER);

  // An unreadable file: the operating system's reason, then the message.
  GXPtr<GXQuerySet> set = GXPtr<GXQuerySet>::Adopt(new GXQuerySet(loader.get()));
  // Calling the set directly goes around the loader's search, which would report both files as not
  // found. Here the empty file passes the size lookup and is refused as unreadable, while the
  // absent one already fails that lookup.
  EXPECT_EQ(set->LoadQuery(Path("empty.gxq").c_str(), "", nullptr), GXE_VAL_INVALID);
  EXPECT_EQ(Logged(GXM_LQ_UNREADABLE), 1u);
  EXPECT_EQ(set->LoadQuery(Path("absent.gxq").c_str(), "", nullptr), GXE_VAL_INVALID);
  EXPECT_EQ(Logged(GXM_LQ_NOINFO), 1u);
  bool osText = false;
  for (const GXLogRecord& r : log->Records()) osText |= r.text.find("operating system error") != std::string::npos;
  EXPECT_TRUE(osText);
}

// The context holds the loader under its names and the cached sets hold the
// loader: a loader that kept the context or its cache past its last Uninit
// kept them all alive for good. Loads after it are refused.
TEST_F(LoaderTest, TheLastUninitLetsTheContextAndTheCacheGo) {
  StartLoader(nullptr);
  Write("ok.gxq", "query q\nselect 1\n");
  // Every case gets its own context and loader, so the fixture's pair does not affect the counts.
  // A case gives the numbers of Init and Uninit calls and whether the loader must have stopped
  // after them.
  for (const GXUninitCase& c : kGXUninitCases) {
    SCOPED_TRACE(c.what);
    auto own = GXPtr<IGXContext>::Adopt(GXCreateContext());
    auto probe = GXPtr<GXLoadQueryModule>::Adopt(new GXLoadQueryModule);
    for (int i = 0; i < c.inits; ++i) probe->Init(own.get());
    GXPtr<GXQuerySet> set;
    ASSERT_EQ(probe->LoadSet("ok.gxq", "", &set), GX_OK);
    // Drops the test's reference, so that the set is held by the cache alone.
    set.reset();
    ASSERT_EQ(probe->CachedCount(), 1u);
    for (int i = 0; i < c.uninits; ++i) probe->Uninit(nullptr);

    // Before the stop there are two references, the test's and the loader's; after it only the
    // test's is left.
    EXPECT_EQ(GXRefsHeld(own.get()), c.stopped ? 1u : 2u) << "only the test holds the context";
    EXPECT_EQ(probe->CachedCount(), c.stopped ? 0u : 1u);
    if (c.stopped) {
      const unsigned long parses = probe->ParseCount();
      EXPECT_EQ(probe->LoadSet("ok.gxq", "", &set), GXE_NOTAVAILABLE);
      GXPtr<IGXQuery> query;
      EXPECT_EQ(probe->LoadQuery("ok.gxq", "q", 0, nullptr, query.put()), GXE_NOTAVAILABLE);
      GXPtr<IGXHierQuery> hq;
      // The connection set is null here, yet the result is "not available" and not a pointer
      // error: a stopped loader refuses before that argument matters.
      EXPECT_EQ(probe->LoadHierQuery("ok.gxq", nullptr, 0, nullptr, hq.put()), GXE_NOTAVAILABLE);
      EXPECT_EQ(probe->ParseCount(), parses) << "nothing read after the stop";
      EXPECT_EQ(probe->CachedCount(), 0u);
      // The context ends with the test's reference and lets the loader go.
      own.reset();
      EXPECT_EQ(GXRefsHeld(static_cast<IGXModuleLoadQuery*>(probe.get())), 1u) << "only the test holds the loader";
    }
    while (probe->InitCount() > 0) probe->Uninit(nullptr);
  }
}

TEST_F(LoaderTest, ParametersComeFromTheValues) {
  StartLoader(nullptr);
  Write("p.gxq", "query byname\nselect * from customers\n where name = :name and id > :id\n");
  // One value is stored without the colon and one with it, which covers both lookups. The expected
  // text has two blanks before "where": one was the line end, the other the blank that starts the
  // next line.
  auto values = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListString(values.get(), "name", "O'Brien");
  GXSetValListInt(values.get(), ":id", 2);
  EXPECT_EQ(Sql("p.gxq", "byname", values.get()), "select * from customers  where name = 'O''Brien' and id > 2 ");
  GXSetValListString(values.get(), "CHARSET", "no-such-charset");   // ignored
  EXPECT_EQ(Sql("p.gxq", "byname", values.get()), "select * from customers  where name = 'O''Brien' and id > 2 ");
}

TEST_F(LoaderTest, AWholeFileLoadsAsAHierarchicalQuery) {
  StartLoader(nullptr);
  Write("tree.gxq",
        "// customers, their orders and the items of each order\n"
        "query customers\nselect * from customers where id <= :upto order by id\n"
        "query orders\nselect * from orders order by id\n"
        "join orders to parent customers where orders.cust_id = customers.id\n"
        "query items\nselect * from items order by name\n"
        "join items to parent orders where items.order_id = orders.id\n"
        "query unused\nselect * from nowhere\n");
  GXPtr<IGXDataConnSet> connections;
  ASSERT_EQ(loader->CreateDataConnSet(0, connections.put()), GX_OK);
  // All three names share one connection. "unused" gets none, so its section is left out and its
  // missing table is never queried.
  for (const char* name : {"customers", "orders", "items"}) connections->AddConn(name, conn.get());
  auto values = GXPtr<IGXValList>::Adopt(GXCreateValList());
  // Limits the customers to ids 1 and 2, which is why the second MoveNext below finds no more
  // rows.
  GXSetValListInt(values.get(), "upto", 2);
  GXPtr<IGXHierQuery> hq;
  ASSERT_EQ(loader->LoadHierQuery("tree.gxq", connections.get(), 0, values.get(), hq.put()), GX_OK);
  GXPtr<IGXHierResultSet> rs = Run(hq.get());
  ASSERT_TRUE(rs);
  EXPECT_EQ(Text(rs.get(), "customers", "name"), "Ann");
  // Both items belong to the first customer's current order, sorted by name as their section asks.
  EXPECT_EQ(Column(rs.get(), "items", "name"), "black,green");
  EXPECT_EQ(rs->MoveNext("customers"), GX_OK);
  // Moving the parent also moves its children: the orders are now those of the second customer.
  EXPECT_EQ(Column(rs.get(), "orders", "what"), "pot");
  EXPECT_EQ(rs->MoveNext("customers"), GX_DA_NOMOREROWS);

  // A child whose parent has no connection: the build fails.
  connections->DelConn("customers");
  // "customers" is now skipped, so "orders" is added with a parent the query does not know. hq
  // held the first query until this call, so the check below also shows that a failure leaves no
  // query behind.
  EXPECT_EQ(loader->LoadHierQuery("tree.gxq", connections.get(), 0, values.get(), hq.put()), GXE_CF_FAIL);
  EXPECT_FALSE(hq);
}

TEST(DataConnSet, NamesToConnections) {
  GXPtr<IGXDataConnSet> set = GXPtr<IGXDataConnSet>::Adopt(GXCreateDataConnSet());
  ASSERT_TRUE(set);
  GXPtr<IGXDataConn> got;
  // An unknown name is a success with a null connection, so callers have to test the pointer as
  // well as the result.
  EXPECT_EQ(set->GetConn("never", got.put()), GX_OK);
  EXPECT_FALSE(got);
  EXPECT_EQ(set->AddConn(nullptr, nullptr), GXE_POINTER);
  // Removing a name that was never added succeeds too.
  EXPECT_EQ(set->DelConn("never"), GX_OK);
  EXPECT_EQ(set->GetConn("x", nullptr), GXE_POINTER);
  GXPtr<IGXModuleLoadQuery> none;
  EXPECT_EQ(set->QueryInterface(IID_IGXModuleLoadQuery, none.put_void()), GXE_NOINTERFACE);
}

}  // namespace

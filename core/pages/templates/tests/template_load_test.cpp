// Finding and reading template files: the search path, the locale
// directories, character-set conversion, and the cache that reads a file
// again only when its size or modification time changed.
#include <atomic>
#include <thread>

#include "gx/last_uninit_cases.h"
#include "module_test_support.h"

namespace {

namespace fs = std::filesystem;
using tmodtest::Engine;
using tmodtest::FakeEnvironment;
using tmodtest::TemplateTree;
using tmodtest::ThreadEnvironment;

// Writes small template files whose text names their origin, loads them through an Engine, and
// compares the source that comes back, so a mismatch shows which file was picked. Failures come
// back from SourceOf as the error code in angle brackets, which lets one string comparison cover
// both outcomes. Cache tests go further: they compare template pointers and the module's load and
// cache counts to tell a reused template from a fresh read. Where a locale matters, a
// FakeEnvironment is put on the thread before the Engine is made. The last test loads from several
// threads while the file is being replaced.
struct SearchCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;
  std::string expected;  // the source of x.html, or "<code>"
};

TEST(TemplateLoad, SearchPathOrderWithoutLocale) {
  const std::vector<SearchCase> cases = {
      {"only in the second directory", {{"b/x.html", "from b"}}, "from b"},
      {"the first directory wins", {{"a/x.html", "from a"}, {"b/x.html", "from b"}}, "from a"},
      {"an empty file is not found", {{"a/x.html", ""}}, "<" + std::to_string(0x80150002u) + ">"},
      {"an empty file does not hide a later one", {{"a/x.html", ""}, {"b/x.html", "from b"}}, "from b"},
  };
  for (const SearchCase& c : cases) {
    // A new tree and Engine for each case, so no cached template or kept search answer carries
    // over.
    TemplateTree tree({"a", "b"});
    for (const auto& [path, text] : c.files) tree.Write(path, text);
    Engine engine;
    EXPECT_EQ(engine.SourceOf("x.html"), c.expected) << c.name;
  }
}

TEST(TemplateLoad, MissingFileAndMissingPathAreLogged) {
  TemplateTree tree({"a"});
  Engine engine;
  EXPECT_EQ(engine.SourceOf("none.html"), "<" + std::to_string(GXE_TMPL_NOTFOUND) + ">");
  // Must stop the test on failure, since the next lines index the first record.
  ASSERT_EQ(engine.Logged(GXMSG_TMPL_NOTFOUND), 1u);
  EXPECT_NE(engine.log->RecordsOf(GXMSG_TMPL_NOTFOUND)[0].text.find("none.html"), std::string::npos);
  EXPECT_EQ(engine.log->RecordsOf(GXMSG_TMPL_NOTFOUND)[0].severity, GX_SEV_WARNING)
      << "a page that cannot be made is not mere information";
  // An empty path is refused as a missing argument and logged under its own message, not as a file
  // that was not found.
  EXPECT_EQ(engine.SourceOf(""), "<" + std::to_string(GXE_POINTER) + ">");
  EXPECT_EQ(engine.Logged(GXMSG_TMPL_NOPATH), 1u);
  EXPECT_EQ(engine.module->Load("x", nullptr, nullptr), GXE_POINTER);
}

TEST(TemplateLoad, AbsolutePathFromTheCallerIsReadAsItStands) {
  TemplateTree tree({"a"});
  // "elsewhere" is not one of the tree's search directories, so only the absolute path can lead to
  // this file.
  tree.Write("elsewhere/x.html", "absolute");
  Engine engine;
  EXPECT_EQ(engine.SourceOf(tree.Path("elsewhere/x.html")), "absolute");
}

TEST(TemplateLoad, LocaleDirectoriesComeBeforeTheLocaleFreeFile) {
  TemplateTree tree({"a", "b"});
  tree.Write("b/fr/x.html", "b fr");
  tree.Write("b/x.html", "b plain");
  FakeEnvironment env("fr_FR", "UTF-8", "UTF-8");
  // Keeps a pointer to env, which is declared first and therefore destroyed after it.
  ThreadEnvironment onThread(&env);
  {
    Engine engine;
    EXPECT_EQ(engine.SourceOf("x.html"), "b fr");
  }
  tree.Write("a/fr_FR/x.html", "a fr_FR");
  {
    // A second Engine, because a module keeps a search's answer for a moment and the first one
    // might still return the file in b.
    Engine engine;
    EXPECT_EQ(engine.SourceOf("x.html"), "a fr_FR");  // the more specific locale first
  }
  tree.Remove("a/fr_FR/x.html");
  tree.Remove("b/fr/x.html");
  Engine engine;
  EXPECT_EQ(engine.SourceOf("x.html"), "b plain");
}

TEST(TemplateLoad, FileIsConvertedFromItsLocaleCharset) {
  TemplateTree tree({"a"});
  tree.Write("a/fr/x.html", "caf\xE9 <gx type=cell id=n>d</gx>");
  FakeEnvironment env("fr", "UTF-8", "ISO-8859-1");
  ThreadEnvironment onThread(&env);
  Engine engine;
  GXPtr<IGXTemplate> t = engine.Load("x.html");
  ASSERT_TRUE(t) << std::hex << engine.last;
  // The single byte E9 is an accented e in ISO-8859-1 and becomes C3 A9 in UTF-8; the tag's ASCII
  // bytes stay as they are.
  EXPECT_EQ(tmpltest::SourceOf(GXTemplate::From(t.get())), "caf\xC3\xA9 <gx type=cell id=n>d</gx>");
  EXPECT_EQ(tmpltest::Render(t.get(), tmpltest::MapOf({{"n", "1"}}).get(), nullptr).text, "caf\xC3\xA9 1");
  // A charset the caller names takes the place of the locale table's.
  tree.Write("a/fr/y.html", "caf\xC3\xA9");
  tree.Write("a/fr/z.html", "caf\xC3\xA9");
  // Each byte is converted by itself: C3 becomes C3 83 and A9 becomes C2 A9.
  EXPECT_EQ(engine.SourceOf("y.html"), "caf\xC3\x83\xC2\xA9");  // read as ISO-8859-1
  GXPtr<IGXTemplate> asUtf8 = engine.Load("z.html", "UTF-8");
  ASSERT_TRUE(asUtf8);
  EXPECT_EQ(tmpltest::SourceOf(GXTemplate::From(asUtf8.get())), "caf\xC3\xA9");
  // The same file asked for in two character sets gives two conversions,
  // whichever was cached first.
  GXPtr<IGXTemplate> yAsUtf8 = engine.Load("y.html", "UTF-8");
  ASSERT_TRUE(yAsUtf8);
  EXPECT_EQ(tmpltest::SourceOf(GXTemplate::From(yAsUtf8.get())), "caf\xC3\xA9");
  // Asked for a third time, without a charset: the UTF-8 conversion just made must not answer for
  // the locale's.
  EXPECT_EQ(engine.SourceOf("y.html"), "caf\xC3\x83\xC2\xA9");
}

TEST(TemplateCache, UnchangedFileIsReusedAndChangedFileIsReadAgain) {
  TemplateTree tree({"a"});
  tree.Write("a/x.html", "first <gx type=cell id=n>d</gx>");
  // Dates the file 100 seconds back, so that the rewrite below, dated now, gets a different time
  // even when the size is equal.
  tree.Age("a/x.html", 100);
  Engine engine;
  GXPtr<IGXTemplate> first = engine.Load("x.html");
  ASSERT_TRUE(first);
  // The same pointer means the cached object itself was returned, not an equal copy.
  EXPECT_EQ(engine.Load("x.html").get(), first.get());
  EXPECT_EQ(engine.module->LoadCount(), 1u);
  EXPECT_EQ(engine.Logged(GXMSG_TMPL_RELOAD), 0u);

  struct Change {
    const char* name;
    std::string text;
    long age;  // seconds back from now
  };
  for (const Change& c : {Change{"same size, new time", "FIRST <gx type=cell id=n>d</gx>", 0},
                          Change{"new size, same time", "second, longer <gx type=cell id=n>d</gx>", 0}}) {
    // Holding the old template keeps its address in use, so the new one cannot land there and make
    // the pointer comparison below fail.
    GXPtr<IGXTemplate> before = engine.Load("x.html");
    tree.Write("a/x.html", c.text);
    tree.Age("a/x.html", c.age);
    GXPtr<IGXTemplate> after = engine.Load("x.html");
    ASSERT_TRUE(after) << c.name;
    EXPECT_NE(after.get(), before.get()) << c.name;
    EXPECT_EQ(tmpltest::SourceOf(GXTemplate::From(after.get())), c.text) << c.name;
    EXPECT_EQ(engine.Load("x.html").get(), after.get()) << c.name;
  }
  // Two changes give two reload records, while the load count is 3 because it includes the first
  // read, which is not logged as a reload.
  EXPECT_EQ(engine.Logged(GXMSG_TMPL_RELOAD), 2u);
  EXPECT_EQ(engine.module->LoadCount(), 3u);
  // A caller still holding the first template keeps a working one.
  EXPECT_EQ(tmpltest::Render(first.get(), tmpltest::MapOf({{"n", "1"}}).get(), nullptr).text, "first 1");
}

TEST(TemplateCache, PurgeAndLastUninitEmptyTheCache) {
  TemplateTree tree({"a"});
  tree.Write("a/x.html", "x");
  Engine engine;
  GXPtr<IGXTemplate> held = engine.Load("x.html");
  EXPECT_EQ(engine.module->CachedCount(), 1u);
  EXPECT_EQ(engine.module->Purge(), GX_OK);
  EXPECT_EQ(engine.module->CachedCount(), 0u);
  // The purge drops only the cache's reference; the caller's own keeps the template alive.
  EXPECT_EQ(tmpltest::SourceOf(GXTemplate::From(held.get())), "x");
  EXPECT_NE(engine.Load("x.html").get(), held.get());
  // The Engine has already called Init once, so this makes two and the Uninit below leaves one:
  // the cache must stay.
  engine.module->Init(engine.context.get());
  engine.module->Uninit(nullptr);
  EXPECT_EQ(engine.module->CachedCount(), 1u);  // one Init still open
}

// Each cached template holds the module: the last Uninit lets the context
// go and empties the cache, and a load after it is served but not cached,
// or the module would hold itself.
TEST(TemplateCache, TheLastUninitLetsTheContextGoAndNothingIsCachedAfterIt) {
  TemplateTree tree({"a"});
  tree.Write("a/x.html", "x");
  for (const GXUninitCase& c : kGXUninitCases) {
    SCOPED_TRACE(c.what);
    GXPtr<IGXContext> context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    GXPtr<GXEventLogCapture> log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture);
    context->SetObject("IID_IGXEventLog", 0, 0, 0, log.get(), 0, 0, 0);
    // Made without an Engine, so that the case alone decides how many Inits and Uninits the module
    // sees.
    GXPtr<GXTemplateModule> module = GXPtr<GXTemplateModule>::Adopt(new GXTemplateModule);
    for (int i = 0; i < c.inits; ++i) ASSERT_EQ(module->Init(context.get()), GX_OK);
    GXPtr<IGXTemplate> t;
    ASSERT_EQ(module->Load("x.html", nullptr, t.put()), GX_OK);
    t.reset();
    ASSERT_EQ(module->CachedCount(), 1u);
    for (int i = 0; i < c.uninits; ++i) module->Uninit(nullptr);
    // One reference is the test's own; a second is the module's, held once however many Inits were
    // made.
    EXPECT_EQ(GXRefsHeld(context.get()), c.stopped ? 1u : 2u);
    EXPECT_EQ(module->CachedCount(), c.stopped ? 0u : 1u);
    ASSERT_EQ(module->Load("x.html", nullptr, t.put()), GX_OK);
    EXPECT_EQ(tmpltest::SourceOf(GXTemplate::From(t.get())), "x");
    EXPECT_EQ(module->CachedCount(), c.stopped ? 0u : 1u);
    t.reset();
    // Makes up the Uninits the case left out, so each module ends stopped; does nothing where the
    // case already made enough.
    for (int i = c.uninits; i < c.inits; ++i) module->Uninit(nullptr);
    context.reset();
    EXPECT_EQ(module->CachedCount(), 0u);
    // A template still cached, or still held in t, would hold the module and raise this count,
    // hence the reset of t above.
    EXPECT_EQ(GXRefsHeld(static_cast<IGXModuleTemplate*>(module.get())), 1u);  // the test's alone
  }
}

TEST(TemplateCache, VanishedFileIsNotServedFromTheCache) {
  TemplateTree tree({"a"});
  tree.Write("a/x.html", "x");
  Engine engine;
  ASSERT_TRUE(engine.Load("x.html"));
  tree.Remove("a/x.html");
  // The earlier load cached the template, so this fails only if the file is checked again before
  // the cache answers.
  EXPECT_FALSE(engine.Load("x.html"));
  EXPECT_EQ(engine.last, GXE_TMPL_NOTFOUND);
}

// The search's answer is kept for a moment: a file gone sends the next
// run to the whole search at once, and a purge or the settings read again
// forget the answer, so a copy put at an earlier candidate is found then.
TEST(TemplateCache, AKeptSearchAnswerNeverServesAFileThatIsGone) {
  struct Case {
    const char* what;
    // A plain function pointer is enough, as the lambdas below capture nothing and get the tree
    // and Engine passed in.
    void (*change)(TemplateTree&, Engine&);
    std::string expected;
  };
  const Case cases[] = {
      {"the found file removed: the later one at once", [](TemplateTree& t, Engine&) { t.Remove("a/x.html"); },
       "from b"},
      {"an earlier copy and a purge",
       [](TemplateTree& t, Engine& e) {
         t.Write("a/fr/x.html", "from a fr");
         e.module->Purge();
       },
       "from a fr"},
      {"an earlier copy and the settings read again",
       [](TemplateTree& t, Engine& e) {
         t.Write("a/fr/x.html", "from a fr");
         e.module->ReloadSettings();
       },
       "from a fr"},
  };
  // With fr_FR the search also tries the fr directories, which makes a/fr/x.html a candidate ahead
  // of a/x.html.
  FakeEnvironment env("fr_FR", "UTF-8", "UTF-8");
  ThreadEnvironment onThread(&env);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TemplateTree tree({"a", "b"});
    tree.Write("a/x.html", "from a");
    tree.Write("b/x.html", "from b");
    Engine engine;
    // This load makes the module keep a/x.html as the answer; without it the change below would
    // meet an ordinary first search.
    ASSERT_EQ(engine.SourceOf("x.html"), "from a");
    c.change(tree, engine);
    EXPECT_EQ(engine.SourceOf("x.html"), c.expected);
  }
}

TEST(TemplateCache, ConcurrentLoadsWhileTheFileChanges) {
  TemplateTree tree({"a"});
  tree.Write("a/x.html", "version 0");
  Engine engine;
  // Written by the reader threads and checked once they are joined, so it has to be atomic.
  std::atomic<bool> bad{false};
  std::vector<std::thread> readers;
  for (int t = 0; t < 6; ++t) {
    readers.emplace_back([&] {
      for (int i = 0; i < 300; ++i) {
        GXPtr<IGXTemplate> got;
        if (engine.module->Load("x.html", nullptr, got.put()) != GX_OK) continue;  // between write and rename
        const std::string source = tmpltest::SourceOf(GXTemplate::From(got.get()));
        if (source.rfind("version ", 0) != 0) bad = true;
      }
    });
  }
  for (int v = 1; v < 30; ++v) {
    // Written under another name and then renamed, so a reader opens the old file or the new one
    // and not a half-written text. From the second round on, each version is one byte longer than
    // the last, so the size shows the change even if two modification times are equal.
    tree.Write("a/x.tmp", "version " + std::string(v, '+'));
    fs::rename(tree.Path("a/x.tmp"), tree.Path("a/x.html"));
  }
  // Joined before the flag is read and before the Engine the threads use goes out of scope.
  for (std::thread& r : readers) r.join();
  EXPECT_FALSE(bad);
  EXPECT_EQ(engine.SourceOf("x.html"), "version " + std::string(29, '+'));
}

}  // namespace

// The template module's administration commands, on their exact bytes.
#include "gx/admin.h"
#include "gx/admin_codec.h"
#include "module_test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;
using tmodtest::Engine;
using tmodtest::TemplateTree;

// Sends hand-built byte requests to the module's admin interface and compares the reply bytes, the
// stored settings and the cache count with what each command should leave behind. Each test sets
// up a TemplateTree, then an Engine, and passes both buffers through Command, which hands back the
// result code together with the whole output buffer. Prefix, Text and Cat only cut and join byte
// vectors. The settings are reached through the GXGDSCurrent calls, outside the Engine, so a test
// first puts in place the values it later compares.
struct Reply {
  HRESULT result;
  Bytes out;
};

// Runs one command through IGXAdmin::Execute with `inbuf` and an "outbuf" of
// `outSize` bytes (filled with 0xEE, to show what the command wrote).
Reply Command(const Engine& engine, const char* kind, unsigned long command, const Bytes& inbuf, size_t outSize = 64) {
  GXPtr<IGXAdmin> admin;
  EXPECT_EQ(engine.module->QueryInterface(IID_IGXAdmin, admin.put_void()), GX_OK);
  GXPtr<IGXValList> in = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXPtr<IGXValList> out = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListInt(in.get(), kind, static_cast<int32_t>(command));
  GXPtr<IGXBuffer> ib = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  ib->Alloc(inbuf.size());
  // An empty vector may give a null data(), which memcpy must not receive even for a length of 0.
  if (!inbuf.empty()) std::memcpy(ib->GetAddress(), inbuf.data(), inbuf.size());
  GXPtr<IGXBuffer> ob = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  ob->Alloc(outSize);
  std::memset(ob->GetAddress(), 0xEE, outSize);
  GXAdminSetBuffer(in.get(), GXADMIN_INBUF, ib.get());
  GXAdminSetBuffer(in.get(), GXADMIN_OUTBUF, ob.get());
  Reply r{admin->Execute(0, in.get(), out.get(), nullptr, 0, 0, 0, engine.context.get(), nullptr), {}};
  // The whole buffer is copied whatever the result, so tests can also check what a refused command
  // wrote or left at 0xEE.
  r.out.assign(ob->GetAddress(), ob->GetAddress() + outSize);
  return r;
}

// Needs n <= bytes.size(), as an iterator past the end is undefined; the default reply of 64 bytes
// covers the short prefixes used here.
Bytes Prefix(const Bytes& bytes, size_t n) { return Bytes(bytes.begin(), bytes.begin() + n); }

// Adds no terminator: callers append {0} where a record needs one.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(TemplateAdmin, GetWritesTypedTextsBehindTheirTotal) {
  TemplateTree tree({});
  Engine engine;
  GXGDSCurrentSetString(nullptr, "TEMPLATE", "PATH", "/t");
  Reply r = Command(engine, GXADMIN_GENCMD, 110, {0, 2, 0, 0, 10, 0, 20});
  EXPECT_EQ(r.result, GX_OK);
  // The total counts the bytes behind it: 10 '/' 't' 0 is 4, and the unset text's 10 0 is 2,
  // giving 6. The 0xEE after them shows that nothing more was written.
  EXPECT_EQ(Prefix(r.out, 9), (Bytes{0, 6, 10, '/', 't', 0, 10, 0, 0xEE}));
  // An unknown id stops the command, keeping what was written before it.
  r = Command(engine, GXADMIN_GENCMD, 110, {0, 2, 0, 0, 10, 0, 30});
  EXPECT_EQ(r.result, 0x8024000Du);
  // The total's two bytes are still 0xEE, so a stopped command leaves its texts without a valid
  // length in front.
  EXPECT_EQ(Prefix(r.out, 7), (Bytes{0xEE, 0xEE, 10, '/', 't', 0, 0xEE}));
  // No room: refused without writing past the buffer.
  r = Command(engine, GXADMIN_GENCMD, 110, {0, 1, 0, 0, 10}, 4);
  EXPECT_EQ(r.result, 0x8024000Du);
}

TEST(TemplateAdmin, SetStoresTextsAndTheSearchPathTakesEffect) {
  TemplateTree tree({});
  tree.Write("new/x.html", "found");
  Engine engine;
  EXPECT_EQ(engine.SourceOf("x.html"), "<" + std::to_string(GXE_TMPL_NOTFOUND) + ">");
  const std::string dir = tree.Path("new");
  // The second byte counts two records; each is a two-byte id, the type byte 10, the text and its
  // closing 0. Id 10 lands in TEMPLATE/PATH and id 20 in HTTPAPI/PATH.
  Reply r = Command(engine, GXADMIN_GENCMD, 100,
                Cat({{0, 2, 0, 0, 10, 10}, Text(dir), {0}, {0, 20, 10}, Text("/api"), {0}}));
  EXPECT_EQ(r.result, GX_OK);
  char text[512] = {};
  GXGDSCurrentGetString(nullptr, "TEMPLATE", "PATH", text, sizeof text, "");
  EXPECT_EQ(std::string(text), dir);
  GXGDSCurrentGetString(nullptr, "HTTPAPI", "PATH", text, sizeof text, "");
  EXPECT_EQ(std::string(text), "/api");
  // Same Engine as the failed lookup above: the new path works without another Init.
  EXPECT_EQ(engine.SourceOf("x.html"), "found");

  struct Case {
    const char* name;
    Bytes inbuf;
  };
  for (const Case& c : {Case{"type byte not 10", Cat({{0, 2, 0, 0, 20, 10}, Text("/b"), {0}, {0, 10, 4, 0}})},
                        Case{"unknown id", Cat({{0, 2, 0, 0, 20, 10}, Text("/b"), {0}, {0, 30, 10, 0}})},
                        Case{"text without terminator", Cat({{0, 2, 0, 0, 20, 10}, Text("/b"), {0}, {0, 10, 10, 'x'}})}}) {
    // Reset for each case; otherwise a "/b" left by the case before would pass for this one's.
    GXGDSCurrentSetString(nullptr, "HTTPAPI", "PATH", "/api");
    EXPECT_EQ(Command(engine, GXADMIN_GENCMD, 100, c.inbuf).result, 0x8024000Du) << c.name;
    GXGDSCurrentGetString(nullptr, "HTTPAPI", "PATH", text, sizeof text, "");
    EXPECT_EQ(std::string(text), "/b") << c.name << ": the record before stays applied";
    GXGDSCurrentGetString(nullptr, "TEMPLATE", "PATH", text, sizeof text, "");
    EXPECT_EQ(std::string(text), dir) << c.name;
  }
  EXPECT_EQ(Command(engine, GXADMIN_GENCMD, 100, {0, 0, 0}).result, GX_OK);  // count 0: the base class's 0
}

// Each text setting has a length bound: a longer text is refused and never
// stored, so the search path is never cut into a wrong directory.
TEST(TemplateAdmin, SetRefusesTextsLongerThanTheirRowAllows) {
  TemplateTree tree({});
  Engine engine;
  GXGDSCurrentSetString(nullptr, "TEMPLATE", "PATH", "/kept");
  GXGDSCurrentSetString(nullptr, "HTTPAPI", "PATH", "/kept");
  struct Case {
    uint8_t id;
    size_t length;
    HRESULT result;
  };
  // The refused lengths run first, because they expect "/kept" to be still stored; an accepted
  // text overwrites it. The longest texts that pass are 499 bytes for id 10 and 511 for id 20.
  for (const Case& c : {Case{10, 500, 0x8024000Du}, Case{20, 512, 0x8024000Du}, Case{10, 499, GX_OK},
                        Case{20, 511, GX_OK}}) {
    const std::string text(c.length, 'p');
    EXPECT_EQ(Command(engine, GXADMIN_GENCMD, 100, Cat({{0, 1, 0, 0, c.id, 10}, Text(text), {0}}), 1024).result,
              c.result)
        << "id " << int(c.id) << ", " << c.length << " bytes";
    // Larger than the longest accepted text, so the read itself cuts nothing off.
    char stored[1024] = {};
    GXGDSCurrentGetString(nullptr, c.id == 10 ? "TEMPLATE" : "HTTPAPI", "PATH", stored, sizeof stored, "");
    EXPECT_EQ(std::string(stored), c.result == GX_OK ? text : "/kept");
  }
}

TEST(TemplateAdmin, StatisticsAndTheCacheCommands) {
  TemplateTree tree({"a"});
  tree.Write("a/x.html", "x");
  tree.Write("a/y.html", "y");
  Engine engine;
  Reply r = Command(engine, GXADMIN_SPECCMD, 520, {});
  EXPECT_EQ(r.result, GX_OK);
  EXPECT_EQ(Prefix(r.out, 7), (Bytes{0, 4, 0, 0, 0, 0, 0xEE}));

  engine.Load("x.html");
  engine.Load("x.html");
  engine.Load("y.html");
  r = Command(engine, GXADMIN_GENCMD, 140, {0, 2, 0, 10, 0, 20});
  EXPECT_EQ(r.result, GX_OK);
  // No total in front here: each requested id gives a four-byte value, high byte first. Three
  // loads of two files give 2 for both.
  EXPECT_EQ(Prefix(r.out, 9), (Bytes{0, 0, 0, 2, 0, 0, 0, 2, 0xEE}));
  EXPECT_EQ(Command(engine, GXADMIN_GENCMD, 140, {0, 1, 0, 30}).result, 0x8024000Du);

  // The keys are full paths, so the default 64 bytes may be too few. The reads below need 6 bytes
  // plus both paths and their terminators to fit in 128.
  r = Command(engine, GXADMIN_SPECCMD, 520, {}, 128);
  ASSERT_EQ(r.result, GX_OK);
  const std::string x = tree.Path("a/x.html"), y = tree.Path("a/y.html");
  const size_t total = 4 + x.size() + 1 + y.size() + 1;
  // The total covers the four-byte key count and the keys, but not its own two bytes, hence the 4
  // in its sum.
  EXPECT_EQ(Prefix(r.out, 6), (Bytes{uint8_t(total >> 8), uint8_t(total), 0, 0, 0, 2}));
  const std::string keys(r.out.begin() + 6, r.out.begin() + 6 + x.size() + 1 + y.size() + 1);
  // The order of the cached keys is not fixed, so either one passes.
  EXPECT_TRUE(keys == x + '\0' + y + '\0' || keys == y + '\0' + x + '\0') << keys;
  // Ten bytes hold the total and the count, 6 together, but not the two paths.
  EXPECT_EQ(Command(engine, GXADMIN_SPECCMD, 520, {}, 10).result, 0x8024000Du);  // no room for the keys

  // The number alone does not select the purge: sent under the general key, 510 fails and both
  // templates stay cached.
  EXPECT_NE(Command(engine, GXADMIN_GENCMD, 510, {}).result, GX_OK);  // not specific: not a purge
  EXPECT_EQ(engine.module->CachedCount(), 2u);
  EXPECT_EQ(Command(engine, GXADMIN_SPECCMD, 510, {}).result, GX_OK);
  EXPECT_EQ(engine.module->CachedCount(), 0u);
}

}  // namespace

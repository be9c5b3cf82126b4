// The module in its context: what Init registers, the evaluation entry points
// with and without the evaluator, include tags loading their files, and the
// refusal of include names from template data that would leave the path.
#include "gx/eval.h"
#include "expression_map.h"
#include "module_test_support.h"

namespace {

using tmodtest::Engine;
using tmodtest::TemplateTree;

// An evaluator that knows expressions starting with "calc" and answers them
// with "=<expression>"; everything else fails, as an unknown name does.
class FakeEvaluator final : public IGXEvalMgr {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXEvalMgr, this}});
  }
  unsigned long AddRef() override { return ++m_refs; }
  unsigned long Release() override { return --m_refs; }  // lives on the test's stack
  HRESULT Eval(const char* expression, unsigned long, unsigned long, unsigned short wanted, IGXObject*,
               IGXObject* output, IGXObject*, unsigned long, unsigned long, unsigned long,
               unsigned long) override {
    calls.push_back(expression);
    if (std::string(expression).rfind("calc", 0) != 0) return GXE_NOTAVAILABLE;
    EXPECT_EQ(wanted, 13);
    GXPtr<IGXValList> results;
    output->QueryInterface(IID_IGXValList, results.put_void());
    GXPtr<IGXBuffer> value = tmpltest::TextBuffer(std::string("=") + expression);
    GXVALUE v{};
    v.punkVal = value.get();
    return GXSetValList(results.get(), GX_EVAL_RESULT_KEY, 13, v);
  }
  HRESULT GetAdmin(IGXObject*, IGXObject** out) override {
    *out = nullptr;
    return 0x80240011;
  }
  std::vector<std::string> calls;

 private:
  unsigned long m_refs = 1;
};

// The same evaluator, marked as one that reads plain names from template
// data (gx/eval.h).
class PlainNamesEvaluator final : public IGXEvalMgr {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXEvalMgr, this},
                                   {&IID_IGXEvalPlainNames, this}});
  }
  unsigned long AddRef() override { return 1; }
  unsigned long Release() override { return 1; }  // lives on the test's stack
  HRESULT Eval(const char* expression, unsigned long flags, unsigned long r1, unsigned short wanted,
               IGXObject* data, IGXObject* output, IGXObject* r2, unsigned long r3, unsigned long inputs,
               unsigned long r4, unsigned long r5) override {
    return inner.Eval(expression, flags, r1, wanted, data, output, r2, r3, inputs, r4, r5);
  }
  HRESULT GetAdmin(IGXObject* reserved, IGXObject** out) override { return inner.GetAdmin(reserved, out); }
  FakeEvaluator inner;
};

std::string Text(IGXStreamBuffer* out) {
  unsigned long size = 0, read = 0;
  out->GetSize(&size);
  std::string text(size, '\0');
  if (size) out->Read(0, reinterpret_cast<uint8_t*>(text.data()), size, &read);
  return text;
}

struct Evaluated {
  HRESULT result;
  std::string text;
};

Evaluated EvalFile(IGXEvalTemplate* eval, const char* path, IGXTemplateMap* map, IGXValList* options = nullptr) {
  GXPtr<IGXStreamBuffer> out = GXPtr<IGXStreamBuffer>::Adopt(GXCreateStreamBuffer(nullptr));
  HRESULT hr = eval->EvalTemplate(path, nullptr, map, out.get(), options);
  return {hr, Text(out.get())};
}

GXPtr<IGXEvalTemplate> EvalFace(const Engine& engine) {
  GXPtr<IGXEvalTemplate> eval;
  EXPECT_EQ(GXContextGetObject(engine.context.get(), GX_EVAL_TEMPLATE_NAME, IID_IGXEvalTemplate, eval.put_void()),
            GX_OK);
  return eval;
}

TEST(TemplateModule, InitRegistersThreeNamesAndAnswersItsInterfaces) {
  TemplateTree tree({"a"});
  Engine engine;
  IGXContext* context = engine.context.get();
  GXPtr<IGXModuleTemplate> module;
  GXPtr<IGXEvalTemplateTile> tile;
  EXPECT_EQ(GXContextGetObject(context, GX_TEMPLATE_MODULE_NAME, IID_IGXModuleTemplate, module.put_void()), GX_OK);
  EXPECT_EQ(module.get(), static_cast<IGXModuleTemplate*>(engine.module.get()));
  EXPECT_TRUE(EvalFace(engine));
  EXPECT_EQ(GXContextGetObject(context, GX_EVAL_TEMPLATE_TILE_NAME, IID_IGXEvalTemplateTile, tile.put_void()),
            GX_OK);
  EXPECT_EQ(engine.module->EventLog().get(), static_cast<IGXEventLog*>(engine.log.get()));
  EXPECT_NE(engine.module->MsgDB(), nullptr);
  void* out = nullptr;
  EXPECT_EQ(engine.module->QueryInterface(IID_IGXEventLogClient, &out), GX_OK);
  static_cast<IGXObject*>(out)->Release();
  EXPECT_EQ(engine.module->QueryInterface(IID_IGXTemplate, &out), GXE_CF_NOINTERFACE);
  EXPECT_EQ(engine.module->QueryInterface(IID_IGXTemplate, nullptr), GXE_CF_POINTER);
  // Uninit beyond Init keeps the count at zero.
  engine.module->Uninit(nullptr);
  engine.module->Uninit(nullptr);
  EXPECT_EQ(engine.module->InitCount(), 0u);
  engine.module->Init(context);
}

TEST(TemplateModule, IncludeTagsGenerateTheirFiles) {
  TemplateTree tree({"a"});
  tree.Write("a/page.html",
             "<h1><gx type=cell id=title>T</gx></h1>\n"
             "<gx type=include id=parts/head.html>no head</gx>|"
             "<gx type=include id=missing.html>fallback</gx>|"
             "<gx type=include id=which>by name</gx>\n");
  tree.Write("a/parts/head.html", "[head <gx type=cell id=title>t</gx>]");
  tree.Write("a/parts/foot.html", "[foot]");
  Engine engine;
  Evaluated r = EvalFile(EvalFace(engine).get(), "page.html",
                         tmpltest::MapOf({{"title", "Hello"}, {"which", "parts/foot.html"}}).get());
  EXPECT_EQ(r.result, GX_OK);
  EXPECT_EQ(r.text, "<h1>Hello</h1>\n[head Hello]|fallback|[foot]\n");
}

TEST(TemplateModule, EvaluationWithAndWithoutTheEvaluator) {
  TemplateTree tree({"a"});
  tree.Write("a/e.html", "<gx type=cell id=calc.total>-</gx> <gx type=cell id=name>-</gx>");
  Engine engine;
  GXPtr<IGXEvalTemplate> eval = EvalFace(engine);
  GXPtr<GXTemplateMapBasic> map = tmpltest::MapOf({{"calc.total", "from map"}, {"name", "Ann"}});
  EXPECT_EQ(EvalFile(eval.get(), "e.html", map.get()).text, "from map Ann");  // no evaluator yet

  FakeEvaluator evaluator;
  engine.context->SetObject(GX_EVAL_MGR_NAME, 0, 0, 0, &evaluator, 0, 0, 0);
  EXPECT_EQ(EvalFile(eval.get(), "e.html", map.get()).text, "=calc.total Ann");
  EXPECT_EQ(evaluator.calls, (std::vector<std::string>{"calc.total", "name"}));

  GXPtr<IGXValList> off = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListInt(off.get(), GX_TMPL_OPTION_EVAL_OFF, 1);
  evaluator.calls.clear();
  EXPECT_EQ(EvalFile(eval.get(), "e.html", map.get(), off.get()).text, "from map Ann");
  EXPECT_TRUE(evaluator.calls.empty());
  engine.context->SetObject(GX_EVAL_MGR_NAME, 0, 0, 0, nullptr, 0, 0, 0);
}

// With an evaluator that reads plain names from template data, the module
// reads them itself: a plain name the data holds never reaches the
// evaluator, one it lacks goes to the map; every other name is evaluated.
TEST(TemplateModule, PlainNamesAreReadFromTheDataWhenTheEvaluatorWouldReadThemSo) {
  TemplateTree tree({"a"});
  tree.Write("a/p.html",
             "<gx type=cell id=name>-</gx>|<gx type=cell id=inmap>-</gx>|<gx type=cell id=f>-</gx>|"
             "<gx type=cell id=rows.name>-</gx>|<gx type=cell id=calc.x>-</gx>|<gx type=cell id=9a>-</gx>|"
             "<gx type=tile id=rows><gx type=cell id=item>-</gx>,</gx>");
  Engine engine;
  GXPtr<IGXEvalTemplate> eval = EvalFace(engine);
  GXPtr<GXTemplateMapBasic> map = tmpltest::MapOf({{"inmap", "M"}, {"f", "F"}, {"rows.name", "RN"}, {"9a", "N"}});
  const auto render = [&] {
    GXPtr<GXTemplateDataBasic> data = GXPtr<GXTemplateDataBasic>::Adopt(GXCreateTemplateDataBasic("page"));
    EXPECT_EQ(data->RowAppend("name=Ann"), GX_OK);
    EXPECT_EQ(data->GroupAppend(tmpltest::GroupOf("rows", {"item=a", "item=b"}).get()), GX_OK);
    GXPtr<IGXStreamBuffer> out = GXPtr<IGXStreamBuffer>::Adopt(GXCreateStreamBuffer(nullptr));
    EXPECT_EQ(eval->EvalTemplate("p.html", data.get(), map.get(), out.get(), nullptr), GX_OK);
    return Text(out.get());
  };

  PlainNamesEvaluator marked;
  engine.context->SetObject(GX_EVAL_MGR_NAME, 0, 0, 0, &marked, 0, 0, 0);
  const std::string page = render();
  EXPECT_EQ(page, "Ann|M|F|RN|=calc.x|N|a,b,");
  // A leading part of "format", a dotted name and one starting with a digit
  // are the evaluator's to read.
  EXPECT_EQ(marked.inner.calls, (std::vector<std::string>{"f", "rows.name", "calc.x", "9a"}));

  // An evaluator without the mark is asked for every name, and the page is the same.
  FakeEvaluator unmarked;
  engine.context->SetObject(GX_EVAL_MGR_NAME, 0, 0, 0, &unmarked, 0, 0, 0);
  EXPECT_EQ(render(), page);
  EXPECT_EQ(unmarked.calls, (std::vector<std::string>{"name", "inmap", "f", "rows.name", "calc.x", "9a", "item",
                                                      "item"}));
  engine.context->SetObject(GX_EVAL_MGR_NAME, 0, 0, 0, nullptr, 0, 0, 0);
}

// The names map of one page asks each data object it is given for the name,
// the one before it or not.
TEST(TemplateModule, PlainNamesAreReadFromTheDataObjectEachCellIsGiven) {
  PlainNamesEvaluator marked;
  GXPtr<IGXTemplateMap> names = GXPtr<IGXTemplateMap>::Adopt(new GXTMEval(nullptr, &marked, nullptr));
  const auto dataOf = [](const char* row) {
    GXPtr<GXTemplateDataBasic> data = GXPtr<GXTemplateDataBasic>::Adopt(GXCreateTemplateDataBasic("d"));
    EXPECT_EQ(data->RowAppend(row), GX_OK);
    return data;
  };
  const GXPtr<GXTemplateDataBasic> ann = dataOf("name=Ann"), bob = dataOf("name=Bob"), none = dataOf("other=x");
  const auto get = [&](GXTemplateDataBasic* data) {
    GXPtr<IGXBuffer> value;
    names->Get("name", data, nullptr, value.put());  // an absent name is an error, and no value
    return value ? std::string(reinterpret_cast<const char*>(value->GetAddress())) : std::string("(none)");
  };
  for (const auto& [data, expected] : std::vector<std::pair<GXTemplateDataBasic*, std::string>>{
           {ann.get(), "Ann"}, {bob.get(), "Bob"}, {bob.get(), "Bob"}, {none.get(), "(none)"}, {ann.get(), "Ann"}})
    EXPECT_EQ(get(data), expected);
  EXPECT_TRUE(marked.inner.calls.empty()) << "plain names of template data need no evaluator";
}

TEST(TemplateModule, TagsOfUnrecognisedTypeAreNeverEvaluated) {
  TemplateTree tree({"a"});
  Engine engine;
  FakeEvaluator evaluator;
  engine.context->SetObject(GX_EVAL_MGR_NAME, 0, 0, 0, &evaluator, 0, 0, 0);
  const std::string text = "<gx type=calc id=x>-</gx>";
  auto* buffer = tmpltest::HeapText(text);
  GXPtr<IGXStreamBuffer> out = GXPtr<IGXStreamBuffer>::Adopt(GXCreateStreamBuffer(nullptr));
  EXPECT_EQ(EvalFace(engine)->EvalTemplateBuffer(buffer, text.size(), nullptr,
                                                 tmpltest::MapOf({{"calc:", "mapped"}}).get(), out.get(), nullptr),
            GX_OK);
  EXPECT_TRUE(evaluator.calls.empty());
  engine.context->SetObject(GX_EVAL_MGR_NAME, 0, 0, 0, nullptr, 0, 0, 0);
}

TEST(TemplateModule, EntryPointsRefuseMissingArguments) {
  TemplateTree tree({"a"});
  tree.Write("a/x.html", "x");
  Engine engine;
  GXPtr<IGXEvalTemplate> eval = EvalFace(engine);
  GXPtr<IGXStreamBuffer> out = GXPtr<IGXStreamBuffer>::Adopt(GXCreateStreamBuffer(nullptr));
  EXPECT_EQ(eval->EvalTemplate(nullptr, nullptr, nullptr, out.get(), nullptr), GXE_POINTER);
  EXPECT_EQ(eval->EvalTemplate("x.html", nullptr, nullptr, nullptr, nullptr), GXE_POINTER);
  EXPECT_EQ(eval->EvalTemplateBuffer(tmpltest::HeapText("x"), 0, nullptr, nullptr, out.get(), nullptr),
            GXE_POINTER);
  EXPECT_EQ(EvalFile(eval.get(), "none.html", nullptr).result, GXE_TMPL_NOTFOUND);
  // A module that was never initialised has no context.
  GXPtr<GXTemplateModule> bare = GXPtr<GXTemplateModule>::Adopt(new GXTemplateModule);
  EXPECT_EQ(bare->EvalTemplate("x.html", nullptr, nullptr, out.get(), nullptr), GXE_NOTAVAILABLE);
  const std::string text = "buffer <gx type=cell id=n>-</gx>";
  EXPECT_EQ(eval->EvalTemplateBuffer(tmpltest::HeapText(text), text.size(), nullptr,
                                     tmpltest::MapOf({{"n", "1"}}).get(), out.get(), nullptr),
            GX_OK);
  EXPECT_EQ(Text(out.get()), "buffer 1");
}

// Include names that come from the data or the map may carry client input:
// they resolve only below the search path. Names written in the template
// itself, and paths the AppLogic passes, keep the full search.
TEST(TemplateModule, IncludeNamesFromDataStayBelowTheTemplatePath) {
  TemplateTree tree({"a"});
  tree.Write("secret.html", "SECRET");
  tree.Write("a/sub/ok.html", "ok");
  tree.Write("a/page.html", "<gx type=include id=which>refused</gx>");
  tree.Write("a/dollar.html", "<gx type=include id=$which>refused</gx>");
  // A link inside the path that leads out of it.
  std::filesystem::create_symlink(tree.Path("secret.html"), tree.Path("a/sub/link.html"));
  Engine engine;
  GXPtr<IGXEvalTemplate> eval = EvalFace(engine);
  struct Case {
    std::string name;
    std::string output;
    bool refused;
  };
  const std::vector<Case> cases = {
      {"sub/ok.html", "ok", false},
      {"../secret.html", "refused", true},
      {"sub/../../secret.html", "refused", true},
      {tree.Path("secret.html"), "refused", true},
      {"..", "refused", true},
      {"sub\\..\\..\\secret.html", "refused", true},
      // Below the path, but not there: the current directory is not searched.
      {"secret.html", "refused", false},
      {"sub/link.html", "refused", false},
  };
  // The name as a data value (id=which), and as a '$' name the map resolves.
  for (const char* key : {"which", "$which"}) {
    const char* page = key[0] == '$' ? "dollar.html" : "page.html";
    for (const Case& c : cases) {
      const size_t before = engine.Logged(GXMSG_TMPL_PATHREFUSED);
      Evaluated r = EvalFile(eval.get(), page, tmpltest::MapOf({{key, c.name}}).get());
      EXPECT_EQ(r.text, c.output) << key << ' ' << c.name;
      EXPECT_EQ(engine.Logged(GXMSG_TMPL_PATHREFUSED) - before, c.refused ? 1u : 0u) << key << ' ' << c.name;
    }
  }
  GXPtr<IGXTemplate> direct;
  EXPECT_EQ(engine.module->LoadIncluded("../secret.html", "", true, direct.put()), GXE_TMPL_PATHREFUSED);
  EXPECT_FALSE(direct);
  // The AppLogic's own path is searched as before.
  EXPECT_EQ(engine.SourceOf(tree.Path("secret.html")), "SECRET");
  EXPECT_EQ(engine.SourceOf("../secret.html"), "SECRET");
}

// The budget of a generation comes from the module's settings.
TEST(TemplateModule, WorkBudgetFromTheSettings) {
  TemplateTree tree({"a"});
  tree.Write("a/rows.html", "<gx type=tile id=none min=4294967295>r</gx>");
  Engine engine;
  GXPtr<IGXEvalTemplate> eval = EvalFace(engine);
  EXPECT_EQ(EvalFile(eval.get(), "rows.html", nullptr).text.size(), 10000u);
  std::ofstream(tree.Path("gx.conf"), std::ios::app) << "TileMinMax = 3\nMaxTagEvaluations = 2\n";
  GXGDSRefresh();
  engine.module->ReloadSettings();
  Evaluated r = EvalFile(eval.get(), "rows.html", nullptr);
  EXPECT_EQ(r.result, GXE_TMPL_TOOMUCHWORK);
  EXPECT_EQ(engine.Logged(0x8015000C), 1u);
}

}  // namespace

// Template generation beside ctemplate, in the same run, on the same page:
// a title and a 100-row tile of five fields, rendered into a string.
//
//   Prepared: the data is already in memory (a row store for the generator,
//   a filled dictionary for ctemplate); only rendering is timed.
//   Build (the headline rows): each page also builds its data
//   (GXTemplateDataBasic from row texts; a TemplateDictionary from the same
//   values), as a request does.
//   EvalTemplate: the page as the demo's AppLogics render theirs: a template
//   file of cell tags found on TEMPLATE\PATH, evaluated through the
//   template module's EvalTemplate with the evaluator module in the context
//   (every cell read through the evaluator's map), data built per page.
//
// Both engines must give the same bytes; the program stops if they do not.
#include <benchmark/benchmark.h>
#include <ctemplate/template.h>

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "eval_module.h"
#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/eventlog.h"
#include "gx/gds.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "gx/stream.h"
#include "gx/template.h"
#include "gx/template_data.h"
#include "gx/template_module.h"
#include "template_module.h"
#include "template_page.h"

namespace {

using namespace benchpage;

const char kCtemplatePage[] =
    "<html><head><title>{{TITLE}}</title></head><body><h1>{{TITLE}}</h1>\n<table>\n"
    "{{#ROWS}}<tr><td>{{ID}}</td><td>{{NAME}}</td><td>{{EMAIL}}</td>"
    "<td>{{CITY}}</td><td>{{AMOUNT}}</td></tr>\n{{/ROWS}}</table></body></html>\n";

void FillDictionary(ctemplate::TemplateDictionary& dict) {
  dict.SetValue("TITLE", kTitle);
  for (const auto& row : R().values) {
    ctemplate::TemplateDictionary* section = dict.AddSectionDictionary("ROWS");
    for (int f = 0; f < 5; ++f) section->SetValue(kUpper[f], row[f]);
  }
}

// The page in the cell-tag form the demo's templates use.
const char kModulePage[] =
    "<html><head><title><gx type=cell id=title>t</gx></title></head><body><h1><gx type=cell id=title>t</gx>"
    "</h1>\n<table>\n<gx type=tile id=rows><tr><td><gx type=cell id=rows.id>0</gx></td><td><gx type=cell "
    "id=rows.name>n</gx></td><td><gx type=cell id=rows.email>e</gx></td><td><gx type=cell id=rows.city>c</gx>"
    "</td><td><gx type=cell id=rows.amount>0</gx></td></tr>\n</gx></table></body></html>\n";

// The evaluator and template modules initialised in one context, as an
// engine loads them, with TEMPLATE\PATH on a directory holding the page.
class ModuleEngine {
 public:
  ModuleEngine() {
    std::string pattern = (std::filesystem::temp_directory_path() / "template_bench_XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    m_dir = pattern;
    std::ofstream(m_dir + "/page.html", std::ios::binary) << kModulePage;
    std::ofstream(m_dir + "/gx.conf") << "[" << GX_GDS_SERVER_ROOT << "\\CCS0\\TEMPLATE]\nPATH = \"" << m_dir
                                      << "\"\n";
    GXGDSSetConfigFile((m_dir + "/gx.conf").c_str());
    GXSetEngineIdentity("CCS0", 1);
    m_context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    m_log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture);
    m_context->SetObject("IID_IGXEventLog", 0, 0, 0, m_log.get(), 0, 0, 0);
    m_eval = GXPtr<GXEvalModule>::Adopt(new GXEvalModule);
    m_templates = GXPtr<GXTemplateModule>::Adopt(new GXTemplateModule);
    if (m_eval->Init(m_context.get()) != GX_OK || m_templates->Init(m_context.get()) != GX_OK) std::abort();
    if (GXContextGetObject(m_context.get(), GX_EVAL_TEMPLATE_NAME, IID_IGXEvalTemplate, m_face.put_void()) !=
        GX_OK)
      std::abort();
  }
  ~ModuleEngine() {
    m_face = GXPtr<IGXEvalTemplate>();
    m_templates->Uninit(nullptr);
    m_eval->Uninit(nullptr);
    GXGDSSetConfigFile(nullptr);
    std::error_code error;
    std::filesystem::remove_all(m_dir, error);
  }
  // The page from data built per page, as the demo's AppLogics build theirs.
  void Render(StringStream* out) {
    if (m_face->EvalTemplate("page.html", BuildBasicData().get(), nullptr, out, nullptr) != GX_OK) std::abort();
  }

 private:
  std::string m_dir;
  GXPtr<IGXContext> m_context;
  GXPtr<GXEventLogCapture> m_log;
  GXPtr<GXEvalModule> m_eval;
  GXPtr<GXTemplateModule> m_templates;
  GXPtr<IGXEvalTemplate> m_face;
};
ModuleEngine& Modules() {
  static ModuleEngine* engine = new ModuleEngine;  // for the whole run
  return *engine;
}

void BM_GX_EvalTemplate(benchmark::State& state) {
  GXPtr<StringStream> out = GXPtr<StringStream>::Adopt(new StringStream);
  for (auto _ : state) {
    out->text.clear();
    Modules().Render(out.get());
    benchmark::DoNotOptimize(out->text.data());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_GX_Prepared(benchmark::State& state) {
  GXPtr<IGXTemplate> t = GXPageTemplate();
  GXPtr<PreparedRows> data = GXPtr<PreparedRows>::Adopt(new PreparedRows);
  GXPtr<StringStream> out = GXPtr<StringStream>::Adopt(new StringStream);
  for (auto _ : state) {
    out->text.clear();
    data->Rewind();
    Render(t.get(), out.get(), data.get());
    benchmark::DoNotOptimize(out->text.data());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * out->text.size());
}

void BM_Ctemplate_Prepared(benchmark::State& state) {
  ctemplate::TemplateDictionary dict("page");
  FillDictionary(dict);
  std::string out;
  for (auto _ : state) {
    out.clear();
    ctemplate::ExpandTemplate("page", ctemplate::DO_NOT_STRIP, &dict, &out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * out.size());
}

void BM_GX_Build(benchmark::State& state) {
  GXPtr<IGXTemplate> t = GXPageTemplate();
  GXPtr<StringStream> out = GXPtr<StringStream>::Adopt(new StringStream);
  for (auto _ : state) {
    out->text.clear();
    GXPtr<GXTemplateDataBasic> data = BuildBasicData();
    Render(t.get(), out.get(), data.get());
    benchmark::DoNotOptimize(out->text.data());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Ctemplate_Build(benchmark::State& state) {
  std::string out;
  for (auto _ : state) {
    out.clear();
    ctemplate::TemplateDictionary dict("page");
    FillDictionary(dict);
    ctemplate::ExpandTemplate("page", ctemplate::DO_NOT_STRIP, &dict, &out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations());
}

// Both engines, and both data forms, give the same page.
void CheckSamePage() {
  ctemplate::StringToTemplateCache("page", kCtemplatePage, ctemplate::DO_NOT_STRIP);
  ctemplate::TemplateDictionary dict("page");
  FillDictionary(dict);
  std::string expected;
  ctemplate::ExpandTemplate("page", ctemplate::DO_NOT_STRIP, &dict, &expected);
  GXPtr<IGXTemplate> t = GXPageTemplate();
  GXPtr<StringStream> prepared = GXPtr<StringStream>::Adopt(new StringStream);
  GXPtr<PreparedRows> rows = GXPtr<PreparedRows>::Adopt(new PreparedRows);
  Render(t.get(), prepared.get(), rows.get());
  GXPtr<StringStream> built = GXPtr<StringStream>::Adopt(new StringStream);
  Render(t.get(), built.get(), BuildBasicData().get());
  GXPtr<StringStream> evaluated = GXPtr<StringStream>::Adopt(new StringStream);
  Modules().Render(evaluated.get());
  if (prepared->text != expected || built->text != expected || evaluated->text != expected) {
    std::fprintf(stderr, "template_bench: the pages differ\n--- ctemplate\n%s\n--- generator\n%s\n",
                 expected.c_str(), prepared->text != expected ? prepared->text.c_str()
                                   : built->text != expected  ? built->text.c_str()
                                                              : evaluated->text.c_str());
    std::exit(1);
  }
}

// A fixed number of pages per form, for instruction counts that the noise
// of wall clock does not touch:
//   valgrind --tool=callgrind --toggle-collect='*CountedPages*' template_bench --pages=100
// gives, per function, 100 pages' instructions.
__attribute__((noinline)) void GXBasicDataCountedPages(int pages) {
  GXPtr<IGXTemplate> t = GXPageTemplate();
  GXPtr<StringStream> out = GXPtr<StringStream>::Adopt(new StringStream);
  for (int i = 0; i < pages; ++i) {
    out->text.clear();
    Render(t.get(), out.get(), BuildBasicData().get());
  }
}

__attribute__((noinline)) void GXEvalTemplateCountedPages(int pages) {
  GXPtr<StringStream> out = GXPtr<StringStream>::Adopt(new StringStream);
  for (int i = 0; i < pages; ++i) {
    out->text.clear();
    Modules().Render(out.get());
  }
}

__attribute__((noinline)) void CtemplateDictionaryCountedPages(int pages) {
  std::string out;
  for (int i = 0; i < pages; ++i) {
    out.clear();
    ctemplate::TemplateDictionary dict("page");
    FillDictionary(dict);
    ctemplate::ExpandTemplate("page", ctemplate::DO_NOT_STRIP, &dict, &out);
  }
}

}  // namespace

// The headline: the page from the system's own GXTemplateDataBasic, built
// per request as an AppLogic does, beside ctemplate building its dictionary.
BENCHMARK(BM_GX_Build);
BENCHMARK(BM_Ctemplate_Build);
BENCHMARK(BM_GX_EvalTemplate);
BENCHMARK(BM_GX_Prepared);
BENCHMARK(BM_Ctemplate_Prepared);

int main(int argc, char** argv) {
  CheckSamePage();
  if (argc == 2 && std::strncmp(argv[1], "--pages=", 8) == 0) {
    const int pages = std::atoi(argv[1] + 8);
    GXBasicDataCountedPages(pages);
    GXEvalTemplateCountedPages(pages);
    CtemplateDictionaryCountedPages(pages);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

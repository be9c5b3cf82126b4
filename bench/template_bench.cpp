// Template generation beside ctemplate, in the same run, on the same page:
// a title and a 100-row tile of five fields, rendered into a string.
//
//   Prepared: the data is already in memory (a row store for the generator,
//   a filled dictionary for ctemplate); only rendering is timed.
//   Build (the headline rows): each page also builds its data
//   (GXTemplateDataBasic from row texts; a TemplateDictionary from the same
//   values), as a request does.
//
// Both engines must give the same bytes; the program stops if they do not.
#include <benchmark/benchmark.h>
#include <ctemplate/template.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gx/iids.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "gx/stream.h"
#include "gx/template.h"
#include "gx/template_data.h"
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
  if (prepared->text != expected || built->text != expected) {
    std::fprintf(stderr, "template_bench: the pages differ\n--- ctemplate\n%s\n--- generator\n%s\n",
                 expected.c_str(), prepared->text.c_str());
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
BENCHMARK(BM_GX_Prepared);
BENCHMARK(BM_Ctemplate_Prepared);

int main(int argc, char** argv) {
  CheckSamePage();
  if (argc == 2 && std::strncmp(argv[1], "--pages=", 8) == 0) {
    const int pages = std::atoi(argv[1] + 8);
    GXBasicDataCountedPages(pages);
    CtemplateDictionaryCountedPages(pages);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

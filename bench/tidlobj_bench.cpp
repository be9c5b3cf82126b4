// A walk of a parsed definition through libtidlobj's wrappers beside the
// same walk over the model directly. The file is tidl_bench's: N interfaces
// (1,000 and 5,000) of 10 methods with 4 parameters each. The wrapper walk
// takes, for every interface, method and parameter, ElementAt from its list,
// reads its name (GetName, the parameters' GetIdentifier) and releases it;
// the direct walk reads the same names from the model's lists into the same
// buffer. Prints the best of 5 of each walk, the time per element, the
// ratio, and the growth from the first N to the last.
//   tidlobj_bench [N ...]
//   tidlobj_bench walk N wrappers|direct   one walk only (for callgrind:
//     valgrind --tool=callgrind --toggle-collect='*Walk*' tidlobj_bench walk 5000 wrappers)
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "com/parser.h"
#include "elements/interface.h"
#include "gx/context.h"
#include "gx/context_functions.h"
#include "gx/gds.h"
#include "gx/msgdb.h"
#include "gx/ptr.h"
#include "parse/oml_parser.h"
#include "tidl_definition.h"

namespace {

namespace fs = std::filesystem;

// A parser object of the library with the definition parsed.
struct Parsed {
  explicit Parsed(const fs::path& file) {
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    gds = GXPtr<IGXModuleGDS>::Adopt(GXCreateModuleGDS());
    context->SetObject("IID_IGXModuleGDS", 0, 0, 0, gds.get(), 0, 0, 0);
    GXCreateModuleNLS(nls.put());
    context->SetObject("IID_IGXModuleNLS", 0, 0, 0, nls.get(), 0, 0, 0);
    parser = GXPtr<tidlobj::GXParser>::Adopt(new tidlobj::GXParser());
    static_cast<IGXModule*>(parser.get())->Init(context.get());
    parser->State()->session.switches->quiet = true;
    std::string name = file.string();
    char ok = 0;
    if (parser->SetFile(name.data(), &ok) != GX_OK || !ok || parser->SyntaxPhase(&ok) != GX_OK || !ok) {
      std::fprintf(stderr, "tidlobj_bench: %s does not parse\n", name.c_str());
      std::exit(1);
    }
    parser->GetCurrentUnit(unit.put());
  }
  ~Parsed() {
    unit.reset();
    static_cast<IGXModule*>(parser.get())->Uninit(context.get());
    for (const char* name : {"IID_IGXModuleGDS", "IID_IGXModuleNLS", GX_PARSER_NAME})
      context->SetObject(name, 0, 0, 0, nullptr, 0, 0, 0);
  }
  GXPtr<IGXContext> context;
  GXPtr<IGXModuleGDS> gds;
  GXPtr<IGXModuleNLS> nls;
  GXPtr<tidlobj::GXParser> parser;
  GXPtr<IGXTranslationUnit> unit;
};

char g_name[256];
volatile size_t g_sink;
// Uses the name read, so the walk cannot be left out.
void Sink() { g_sink = g_sink + static_cast<unsigned char>(g_name[1]); }

// Every interface, method and parameter through the wrappers; the count
// of elements read.
__attribute__((noinline)) size_t WalkThroughWrappers(IGXTranslationUnit* unit) {
  size_t elements = 0;
  IGXNameSpace* scope = nullptr;
  unit->QueryInterface(IID_IGXNameSpace, reinterpret_cast<void**>(&scope));
  IGXIDLInterfaceList* interfaces = nullptr;
  scope->GetInterfaces(&interfaces);
  unsigned long count = 0;
  interfaces->GetSize(&count);
  for (unsigned long i = 0; i < count; ++i) {
    IGXIDLInterface* item = nullptr;
    interfaces->ElementAt(i, &item);
    IGXTypeSpec* type = nullptr;
    item->QueryInterface(IID_IGXTypeSpec, reinterpret_cast<void**>(&type));
    type->GetName(g_name, sizeof g_name);
    Sink();
    type->Release();
    ++elements;
    IGXMethodList* methods = nullptr;
    item->GetMethods(&methods);
    unsigned long methodCount = 0;
    methods->GetSize(&methodCount);
    for (unsigned long m = 0; m < methodCount; ++m) {
      IGXMethod* method = nullptr;
      methods->ElementAt(m, &method);
      method->GetName(g_name, sizeof g_name);
      Sink();
      ++elements;
      IGXParameterList* parameters = nullptr;
      method->GetParameterList(&parameters);
      IGXParamList* list = nullptr;
      parameters->GetParamList(&list);
      unsigned long parameterCount = 0;
      list->GetSize(&parameterCount);
      for (unsigned long p = 0; p < parameterCount; ++p) {
        IGXParameter* parameter = nullptr;
        list->ElementAt(p, &parameter);
        IGXSymbol* symbol = nullptr;
        parameter->QueryInterface(IID_IGXSymbol, reinterpret_cast<void**>(&symbol));
        symbol->GetIdentifier(g_name, sizeof g_name);
        Sink();
        symbol->Release();
        parameter->Release();
        ++elements;
      }
      list->Release();
      parameters->Release();
      method->Release();
    }
    methods->Release();
    item->Release();
  }
  interfaces->Release();
  scope->Release();
  return elements;
}

void CopyName(const tidl::GXString* name) { tidlobj::GXStr2Lpstr(name ? name->c_str() : "", g_name, sizeof g_name); }

// The same names read from the model's lists.
__attribute__((noinline)) size_t WalkTheModel(tidl::C_TranslationUnit* unit) {
  size_t elements = 0;
  for (tidl::C_Interface* item : unit->m_interfaces) {
    CopyName(item->GetName());
    Sink();
    ++elements;
    for (tidl::C_Method* method : item->m_methods) {
      CopyName(method->GetName());
      Sink();
      ++elements;
      for (tidl::C_Parameter* parameter : method->m_parameters->m_parameters) {
        CopyName(parameter->GetIdentifier());
        Sink();
        ++elements;
      }
    }
  }
  return elements;
}

struct Figure {
  double wrappers = 0, direct = 0;  // seconds, best of 5
  size_t elements = 0;
};

Figure Measure(int n, const fs::path& dir) {
  fs::path file = dir / ("bench" + std::to_string(n) + ".idl");
  WriteBenchDefinition(file, n);
  Parsed parsed(file);
  tidl::C_TranslationUnit* model = parsed.parser->State()->session.parser->GetUnit();
  Figure f;
  f.wrappers = f.direct = 1e9;
  for (int round = 0; round < 5; ++round) {
    auto t0 = std::chrono::steady_clock::now();
    f.elements = WalkThroughWrappers(parsed.unit.get());
    auto t1 = std::chrono::steady_clock::now();
    size_t direct = 0;
    {
      tidlobj::ActiveState active(parsed.parser->State());
      direct = WalkTheModel(model);
    }
    auto t2 = std::chrono::steady_clock::now();
    if (direct != f.elements) {
      std::fprintf(stderr, "tidlobj_bench: the walks disagree (%zu, %zu)\n", f.elements, direct);
      std::exit(1);
    }
    f.wrappers = std::min(f.wrappers, std::chrono::duration<double>(t1 - t0).count());
    f.direct = std::min(f.direct, std::chrono::duration<double>(t2 - t1).count());
  }
  return f;
}

double Load() {
  double load = 0;
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &load) != 1) load = 0;
    std::fclose(f);
  }
  return load;
}

}  // namespace

int main(int argc, char** argv) {
  std::string pattern = (fs::temp_directory_path() / "tidlobj-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  fs::path dir = pattern;
  if (argc == 4 && std::string(argv[1]) == "walk") {
    int n = std::atoi(argv[2]);
    fs::path file = dir / "walk.idl";
    WriteBenchDefinition(file, n);
    size_t elements = 0;
    {
      Parsed parsed(file);
      if (std::string(argv[3]) == "direct") {
        tidlobj::ActiveState active(parsed.parser->State());
        elements = WalkTheModel(parsed.parser->State()->session.parser->GetUnit());
      } else {
        elements = WalkThroughWrappers(parsed.unit.get());
      }
    }
    std::printf("%zu elements walked (%s)\n", elements, argv[3]);
    fs::remove_all(dir);
    return 0;
  }
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {1000, 5000};
  std::printf("load %.1f\n", Load());
  std::printf("%8s %10s %12s %12s %10s %10s %7s\n", "N", "elements", "wrappers ms", "direct ms", "ns/elem",
              "direct ns", "ratio");
  std::vector<Figure> figures;
  for (int n : sizes) {
    Figure f = Measure(n, dir);
    figures.push_back(f);
    double perElement = f.wrappers / static_cast<double>(f.elements) * 1e9;
    double directPer = f.direct / static_cast<double>(f.elements) * 1e9;
    std::printf("%8d %10zu %12.2f %12.2f %10.1f %10.1f %7.1f\n", n, f.elements, f.wrappers * 1e3, f.direct * 1e3,
                perElement, directPer, f.wrappers / f.direct);
  }
  if (figures.size() > 1)
    std::printf("growth %d -> %d: wrappers %.2fx, direct %.2fx\n", sizes.front(), sizes.back(),
                figures.back().wrappers / figures.front().wrappers, figures.back().direct / figures.front().direct);
  std::printf("load %.1f\n", Load());
  fs::remove_all(dir);
  return 0;
}

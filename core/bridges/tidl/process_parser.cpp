// How Java gets its first Parser: com.tavoware.ejbc.Parser.create(), a
// static native. The compiler's model is one per process, so the bridge
// loads libtidlobj once, by its class id through its entry glue, into a
// server context of its own that holds what its Init needs (the
// configuration directory and the national-language module), and hands
// every caller a new Parser object over that one parser.
//
// The library is found as an engine finds a module (the class table's
// "Library", else the module registry; the ENGINE settings "LibraryDir" and
// "ModuleRegistry"), with the defaults taken beside this library rather
// than beside the program: a Java front end runs in the Java launcher.
#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "class_libraries.h"
#include "com_tavoware_ejbc_Parser.h"
#include "engine_settings.h"
#include "gx/context_functions.h"
#include "gx/gds.h"
#include "gx/msgdb.h"
#include "gx/ptr.h"
#include "jbtidl.h"
#include "library_loader.h"
#include "module_registry.h"

namespace {

struct ProcessParser {
  std::mutex mutex;
  gx::engine::LibraryLoader loader;  // keeps the library loaded
  GXPtr<IGXContext> context;
  GXPtr<IGXModuleGDS> gds;
  GXPtr<IGXModuleNLS> nls;
  GXPtr<IGXParser> parser;
};

ProcessParser& Process() {
  static ProcessParser* process = new ProcessParser;  // never destroyed: the VM may call in at exit
  return *process;
}

// The directory above the one that holds this library (build/ in the build
// tree, the installation prefix once installed).
std::string BridgePrefix() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&BridgePrefix), &info) || !info.dli_fname) return ".";
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::canonical(info.dli_fname, ec);
  return ec ? std::string(".") : self.parent_path().parent_path().string();
}

// libtidlobj's module object, made through its factory; empty (and why on
// standard error) when its library is not named or does not load.
GXPtr<IGXModule> LoadModule(gx::engine::LibraryLoader& loader) {
  using namespace gx::engine;
  const EngineSettings settings = ReadEngineSettings(BridgePrefix());
  ModuleRegistry registry;
  std::vector<std::string> problems;
  ModuleRegistry::Load(settings.moduleRegistry, &registry, &problems);
  const std::string path = ClassLibraries(settings.libraryDir, std::move(registry)).ModuleLibrary(GXParserGUID);
  GXPtr<IGXModule> module;
  std::string why = "neither the class table nor the module registry " + settings.moduleRegistry + " names it";
  if (!path.empty() && loader.CreateObject(path, GXParserGUID, IID_IGXModule, module.put_void(), &why) == GX_OK)
    return module;
  std::fprintf(stderr, "jbtidl: the compiler's module is not loaded: %s\n", why.c_str());
  return {};
}

// The one parser, made on first use; null (and tried again next time) when
// the library cannot be loaded or its Init fails.
GXPtr<IGXParser> LoadedParser() {
  ProcessParser& p = Process();
  std::lock_guard hold(p.mutex);
  if (p.parser) return p.parser;
  if (!p.context) {
    p.context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    p.gds = GXPtr<IGXModuleGDS>::Adopt(GXCreateModuleGDS());
    GXCreateModuleNLS(p.nls.put());
    if (!p.context || !p.gds || !p.nls) {
      p.context.reset();
      return {};
    }
    p.context->SetObject("IID_IGXModuleGDS", 0, 0, 0, p.gds.get(), 0, 0, 0);
    p.context->SetObject("IID_IGXModuleNLS", 0, 0, 0, p.nls.get(), 0, 0, 0);
  }
  GXPtr<IGXModule> module = LoadModule(p.loader);
  if (!module || module->Init(p.context.get()) != GX_OK) return {};
  p.parser = module.as<IGXParser>(IID_IGXParser);
  return p.parser;
}

}  // namespace

extern "C" jobject com_tavoware_ejbc_Parser_create() {
  GXPtr<IGXParser> parser = LoadedParser();
  if (!parser) return nullptr;
  static GXJavaClassRef parserClass{"com/tavoware/ejbc/Parser"};
  return GXJavaConstructorCOM(parserClass, parser.get());
}

extern "C" JNIEXPORT jobject JNICALL Java_com_tavoware_ejbc_Parser_create(JNIEnv* env, jclass) {
  return GXJvmEntry(env, [] { return com_tavoware_ejbc_Parser_create(); });
}

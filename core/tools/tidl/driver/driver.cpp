#include "driver/driver.h"

#include <filesystem>
#include <iostream>
#include <new>

#include "base/pool.h"
#include "diag/messages.h"
#include "driver/session.h"
#include "driver/switches.h"
#include "parse/oml_parser.h"

namespace tidl {
namespace {

void Log(unsigned long id, const MsgArgs& args = {}) {
  GXLogMsgEL(nullptr, g_pMsgDB(), id, TIDL_SEV_INFO, 0, args);
}

// An argument starting with '-' is an option. One starting with '/' is the
// slash form of an option ("/gih") only when it is a valid option and names
// nothing on disk: any other absolute path is an input file, even a missing
// one or a directory, and then fails as a file.
bool IsOption(const char* arg) {
  if (arg[0] == '-') return true;
  if (arg[0] != '/') return false;
  std::error_code ec;
  return IsRecognisedOption(arg) && !std::filesystem::exists(arg, ec);
}

// Runs `step`; whatever it throws is reported (model errors and internal
// errors have printed their own text already) and answers false.
template <class Step>
bool Guarded(Step step) {
  try {
    step();
    return true;
  } catch (C_YaccToken*) {
  } catch (const char*) {  // the semantic error, its message printed
  } catch (const InternalError& e) {
    std::cerr << " " << e.what() << std::endl;
  } catch (const std::bad_alloc&) {
    std::cerr << "tidl: out of memory" << std::endl;
  } catch (const std::exception& e) {
    std::cerr << "tidl: " << e.what() << std::endl;
  } catch (...) {
    std::cerr << "tidl: unexpected failure" << std::endl;
  }
  return false;
}

}  // namespace

bool initModules() {
  Session::Current().msgDB = TidlMsgDB();
  return true;
}

int CompileFile(const char* name) {
  Session& session = Session::Current();
  OMLParser& parser = *session.parser;
  // Each input file is a unit of its own.
  parser.DiscardUnits();
  parser.ResetCounts();
  session.KeepOutputs();

  bool readable = false;
  bool passed = Guarded([&] { readable = parser.SetFile(name); });
  if (passed && !readable) Log(TIDL_MSG_CANNOT_READ_INPUT, {name});
  if (passed && readable) {
    bool parsed = false;
    passed = Guarded([&] { parsed = parser.SyntaxPhase(); });
    if (!passed) Log(TIDL_MSG_ERROR_COUNT, {parser.NumErrors()});
    passed = passed && parsed;
  }
  if (passed && readable) {
    if (parser.NumWarnings()) Log(TIDL_MSG_WARNING_COUNT, {parser.NumWarnings()});
    if (parser.NumErrors()) {
      Log(TIDL_MSG_ERROR_COUNT, {parser.NumErrors()});
      passed = false;
    }
  }
  if (passed && readable) {
    passed = Guarded([&] {
      parser.SemanticPhase();
      parser.GenerationPhase();
    });
  }
  if (passed && readable && session.KeepOutputs()) return 0;
  session.DiscardOutputs();
  return 1;
}

int tidlMain(int argc, char** argv, bool processEnds) {
  Session& session = Session::Current();
  initModules();
  if (argc < 2) {
    for (unsigned long id : {TIDL_MSG_USAGE_1, TIDL_MSG_USAGE_2, TIDL_MSG_USAGE_3, TIDL_MSG_USAGE_4}) Log(id);
    return 1;
  }
  // A generator this build lacks fails the run before any file is read, so
  // no output of the others is half there.
  bool missing = false;
  for (int i = 1; i < argc; ++i) {
    if (!IsOption(argv[i]) || !SelectsMissingGenerator(argv[i])) continue;
    Log(TIDL_MSG_GENERATOR_MISSING, {argv[i]});
    missing = true;
  }
  if (missing) return 1;
  session.switches = std::make_unique<GlobalSwitches>();
  session.parser = std::make_unique<OMLParser>();
  int status = 0;
  --argc;
  ++argv;
  for (; argc > 0; --argc, ++argv) {
    if (IsOption(*argv)) {
      if (!Guarded([&] { ParseSwitch(argc, argv); })) status = 1;
    } else if (CompileFile(*argv) != 0) {
      status = 1;
    }
  }
  if (processEnds && !kSanitizerBuild) {
    (void)session.parser.release();  // the process's end frees it at once
  } else {
    session.parser.reset();
  }
  return status;
}

}  // namespace tidl

// Fixtures of the template-module tests: a directory of template files with
// a configuration that points TEMPLATE\PATH into it, a context with a
// capturing event log, the module initialised in it, and a language
// environment of a chosen locale and character sets.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/eventlog.h"
#include "gx/gds.h"
#include "gx/iids.h"
#include "gx/nls.h"
#include "gx/object.h"
#include "template_messages.h"
#include "template_module.h"
#include "template_test_support.h"

namespace tmodtest {

namespace fs = std::filesystem;

// A temporary directory holding template files and gx.conf; `searchPath`
// entries are relative to the directory.
class TemplateTree {
 public:
  explicit TemplateTree(const std::vector<std::string>& searchPath) {
    std::string pattern = (fs::temp_directory_path() / "tmod_test_XXXXXX").string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp";
    m_dir = pattern;
    std::string path;
    for (const std::string& d : searchPath) path += (path.empty() ? "" : ";") + Path(d);
    std::ofstream(Path("gx.conf")) << "[" << GX_GDS_SERVER_ROOT << "\\CCS0\\TEMPLATE]\nPATH = \"" << path
                                   << "\"\n";
    GXGDSSetConfigFile(Path("gx.conf").c_str());
    GXSetEngineIdentity("CCS0", 1);
  }
  ~TemplateTree() {
    GXGDSSetConfigFile(nullptr);
    std::error_code ec;
    fs::remove_all(m_dir, ec);
  }
  std::string Path(const std::string& relative) const { return m_dir + "/" + relative; }
  void Write(const std::string& relative, const std::string& text) const {
    fs::create_directories(fs::path(Path(relative)).parent_path());
    std::ofstream(Path(relative), std::ios::binary | std::ios::trunc) << text;
  }
  void Remove(const std::string& relative) const { fs::remove(Path(relative)); }
  // Moves the modification time, so that a rewrite of the same size shows.
  void Age(const std::string& relative, long seconds) const {
    struct stat st {};
    ::stat(Path(relative).c_str(), &st);
    struct utimbuf times {st.st_atime, st.st_mtime - seconds};
    ::utime(Path(relative).c_str(), &times);
  }

 private:
  std::string m_dir;
};

// A context with a capturing event log and the module initialised in it.
struct Engine {
  Engine() {
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture);
    context->SetObject("IID_IGXEventLog", 0, 0, 0, log.get(), 0, 0, 0);
    module = GXPtr<GXTemplateModule>::Adopt(new GXTemplateModule);
    module->Init(context.get());
  }
  ~Engine() {
    // The last Uninit empties the cache, whose templates hold the module.
    module->Uninit(nullptr);
  }
  size_t Logged(unsigned long id) const { return log->RecordsOf(id).size(); }
  GXPtr<IGXTemplate> Load(const std::string& path, const char* charset = nullptr) const {
    GXPtr<IGXTemplate> t;
    last = module->Load(path.c_str(), charset, t.put());
    return t;
  }
  std::string SourceOf(const std::string& path) const {
    GXPtr<IGXTemplate> t = Load(path);
    return t ? tmpltest::SourceOf(GXTemplate::From(t.get())) : "<" + std::to_string(last) + ">";
  }
  GXPtr<IGXContext> context;
  GXPtr<GXEventLogCapture> log;
  GXPtr<GXTemplateModule> module;
  mutable HRESULT last = GX_OK;
};

// A language environment with a locale name of its own choosing (the
// directories searched come from it) and a locale table; conversion is the
// platform's, through a real environment.
class FakeEnvironment final : public IGXNLSEnvironment, public IGXNLSLocaleTable {
 public:
  FakeEnvironment(std::string locale, std::string charset, std::string localeCharset)
      : m_locale(std::move(locale)), m_charset(std::move(charset)), m_localeCharset(std::move(localeCharset)) {
    GXNLSSettings settings;
    settings.locale = "C.UTF-8";
    EXPECT_EQ(GXCreateNLSEnvironment(settings, m_real.put()), GX_OK);
  }
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, static_cast<IGXNLSEnvironment*>(this)}});
  }
  unsigned long AddRef() override { return ++m_refs; }
  unsigned long Release() override { return --m_refs; }  // lives on the test's stack
  HRESULT GetLocaleName(char* out, unsigned long size) override { return Copy(m_locale, out, size); }
  HRESULT GetCharset(char* out, unsigned long size) override { return Copy(m_charset, out, size); }
  HRESULT GetDefaultFileCharset(char* out, unsigned long size) override { return Copy(m_charset, out, size); }
  bool CanSkipConversion() override { return false; }
  HRESULT GetConversionContext(IGXNLSConversionContext** out) override {
    return m_real->GetConversionContext(out);
  }
  HRESULT GetLocaleTable(IGXNLSLocaleTable** out) override {
    AddRef();
    *out = this;
    return GX_OK;
  }
  HRESULT GetNumberFormat(GXNLSNumberFormat* out) override { return m_real->GetNumberFormat(out); }
  HRESULT GetPatternSettings(bool* local) override { return m_real->GetPatternSettings(local); }
  HRESULT GetMonthName(unsigned long, bool, uint16_t*, unsigned long) override { return GXE_NOTAVAILABLE; }
  HRESULT GetDayName(unsigned long, bool, uint16_t*, unsigned long) override { return GXE_NOTAVAILABLE; }
  HRESULT GetAMPMDesignator(bool, uint16_t*, unsigned long) override { return GXE_NOTAVAILABLE; }
  HRESULT GetDefaultDatePattern(uint16_t*, unsigned long) override { return GXE_NOTAVAILABLE; }
  // The locale table: every locale's files are in one character set.
  HRESULT GetLocaleCharset(const char*, char* out, unsigned long size) override {
    return Copy(m_localeCharset, out, size);
  }
  HRESULT GetDefaultCharset(char* out, unsigned long size) override { return Copy(m_localeCharset, out, size); }

 private:
  static HRESULT Copy(const std::string& text, char* out, unsigned long size) {
    if (text.empty() || text.size() + 1 > size) return GXE_NOTAVAILABLE;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return GX_OK;
  }
  std::string m_locale, m_charset, m_localeCharset;
  GXPtr<IGXNLSEnvironment> m_real;
  unsigned long m_refs = 1;
};

// The environment on the calling thread for one scope.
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

}  // namespace tmodtest

// The engine's default binder and a class table with Java classes of Type
// 1000: the executor it hands out runs the class in the process's VM; a
// class that does not load is refused at bind and logged once; a class of
// another type is not run as Java.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "default_binder.h"
#include "java_classes.h"
#include "gx/binder.h"
#include "gx/engine_identity.h"
#include "gx/eventlog.h"
#include "gx/gds.h"
#include "java_calls.h"
#include "run_lists.h"

namespace {

constexpr char kGreeter[] = "{7E11A00A-5A3E-4B1D-9C00-00000000A00A}";
constexpr char kMissing[] = "{7E11A00C-5A3E-4B1D-9C00-00000000A00C}";
constexpr char kNative[] = "{7E11A00D-5A3E-4B1D-9C00-00000000A00D}";

class EngineBinder : public ::testing::Test, protected GXJavaCalls, protected RunLists {
 protected:
  void SetUp() override {
    StartJava();
    std::string pattern = (std::filesystem::temp_directory_path() / "java_binder_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
    const std::string root = "SOFTWARE\\Brevanta\\Application Server\\ClassImp\\";
    std::ofstream(m_dir + "/gx.conf") << "[" << root << kGreeter << "\\1.0]\nName = \"Greeter\"\n"
                                      << "JavaClass = \"gxexectest.Greeter\"\nType = 1000\n\n"
                                      << "[" << root << kMissing << "\\1.0]\nName = \"Missing\"\n"
                                      << "JavaClass = \"gxexectest.Missing\"\nType = 1000\n\n"
                                      << "[" << root << kNative << "\\1.0]\nName = \"Native\"\n"
                                      << "JavaClass = \"gxexectest.Greeter\"\nType = 3000\n";
    GXGDSSetConfigFile((m_dir + "/gx.conf").c_str());
    m_log = new GXEventLogCapture();
    GXSetDefaultEventLog(m_log);
    auto libraries = std::make_shared<gx::engine::ClassLibraries>(m_dir, gx::engine::ModuleRegistry::Parse("", &m_problems));
    m_binder = GXPtr<gx::engine::GXDefaultBinder>::Adopt(
        new gx::engine::GXDefaultBinder(libraries, std::make_shared<gx::engine::LibraryLoader>()));
  }
  void TearDown() override {
    m_binder.reset();
    GXSetDefaultEventLog(nullptr);
    m_log->Release();
    GXGDSSetConfigFile(nullptr);
    std::filesystem::remove_all(m_dir);
    EndJava();
  }
  HRESULT Bind(const char* id, IGXObject** out) {
    GUID classId{};
    EXPECT_EQ(GXStringToGUID(id, &classId), GX_OK);
    return m_binder->Bind(classId, 0, 0, nullptr, out);
  }

  std::string m_dir;
  std::vector<std::string> m_problems;
  GXEventLogCapture* m_log = nullptr;
  GXPtr<gx::engine::GXDefaultBinder> m_binder;
};

TEST_F(EngineBinder, JavaClassesOfType1000RunInTheVm) {
  GXPtr<IGXObject> bound;
  ASSERT_EQ(Bind(kGreeter, bound.put()), GX_OK);
  GXPtr<IGXExec> exec = bound.as<IGXExec>(IID_IGXExec);
  ASSERT_TRUE(exec);
  EXPECT_EQ(exec->Execute(0, in.get(), out.get(), nullptr, 0, 0, 0, context.get(), nullptr), GX_OK);
  EXPECT_EQ(Written(), "hello from Java");
  GXPtr<IGXObject> again;
  ASSERT_EQ(Bind(kGreeter, again.put()), GX_OK);
  EXPECT_EQ(again.get(), bound.get()) << "one executor a class";

  for (int i = 0; i < 2; ++i) {
    IGXObject* none = reinterpret_cast<IGXObject*>(0x1);
    EXPECT_EQ(Bind(kMissing, &none), GXE_BIND_NOLIBRARY);
    EXPECT_EQ(none, nullptr);
  }
  EXPECT_EQ(m_log->Records().size(), 1u) << "a class that does not load is logged once";
  // Type 3000: its JavaClass is not run; it has no library either.
  IGXObject* none = nullptr;
  EXPECT_EQ(Bind(kNative, &none), GXE_BIND_NOLIBRARY);
  EXPECT_EQ(none, nullptr);
}

// The VM's options from the JAVA settings: the bridges' jars (sorted) before
// the configured class path, the library directory, -Xrs, the heap limit
// (256 outside 16-65536), the serial collector unless the options name a
// collector, then the configured options word by word.
TEST(JavaVmOptions, ComeFromTheSettingsBelowTheInstanceKey) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "java_options_XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::string prefix = pattern;
  fs::create_directories(prefix + "/share/gx/java");
  for (const char* jar : {"b.jar", "a.jar", "notes.txt"}) std::ofstream(prefix + "/share/gx/java/" + jar) << "x";
  const struct {
    const char* heap;
    const char* xmx;
    const char* collector;  // given in the options, or null
  } cases[] = {{"512", "-Xmx512m", nullptr},
               {"8", "-Xmx256m", nullptr},
               {"70000", "-Xmx256m", nullptr},
               {nullptr, "-Xmx256m", nullptr},
               {nullptr, "-Xmx256m", "-XX:+UseG1GC"},
               {nullptr, "-Xmx256m", "-XX:+UseParallelGC"}};
  GXSetEngineIdentity("CCS0", 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.heap ? c.heap : "(none)") + " " + (c.collector ? c.collector : ""));
    const std::string given = std::string("-Xss2m  -Dgx.mode=test") + (c.collector ? std::string(" ") + c.collector : "");
    std::ofstream(prefix + "/gx.conf") << "[" GX_GDS_SERVER_ROOT "\\CCS0\\JAVA]\nClassPath = \"/opt/app.jar\"\n"
                                       << "Options = \"" << given << "\"\n"
                                       << (c.heap ? std::string("MaxHeapMB = ") + c.heap + "\n" : std::string());
    GXGDSSetConfigFile((prefix + "/gx.conf").c_str());
    const std::vector<std::string> options = gx::engine::JavaClasses(prefix).VmOptions();
    std::vector<std::string> expected = {
        "-Djava.class.path=" + prefix + "/share/gx/java/a.jar:" + prefix + "/share/gx/java/b.jar:/opt/app.jar",
        "-Djava.library.path=" + prefix + "/lib", "-Xrs", c.xmx};
    if (!c.collector) expected.push_back("-XX:+UseSerialGC");
    expected.push_back("-Xss2m");
    expected.push_back("-Dgx.mode=test");
    if (c.collector) expected.push_back(c.collector);
    EXPECT_EQ(options, expected);
    GXGDSSetConfigFile(nullptr);
  }
  fs::remove_all(prefix);
}

}  // namespace

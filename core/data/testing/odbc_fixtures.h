// Fixtures of both ODBC drivers' tests that name no module: gx.conf as
// sections below the instance key, the scripted fake library's controls
// (reached in the copy the module loaded), and a temporary directory with
// the ODBC configuration files.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "gx/engine_identity.h"
#include "gx/gds.h"
#include "gx/unknown.h"
#include "gx/admin.h"
#include "gx/admin_codec.h"
#include "gx/dataaccess.h"
#include "gx/ptr.h"

namespace odbctest {

namespace fs = std::filesystem;

inline constexpr char kInstanceKey[] = GX_GDS_SERVER_ROOT "\\CCS0";
inline constexpr char kDriverManager[] = "/usr/lib/x86_64-linux-gnu/libodbc.so.2";
inline constexpr char kSqliteDriver[] = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
inline constexpr char kPostgresDriver[] = "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so";

// gx.conf as sections of "name = value" lines below the instance key.
class Conf {
 public:
  // `root` is the family's key: "DAE" for the classic drivers, "DAE2" for
  // the JDBC-style ones.
  explicit Conf(std::string root = "DAE") : m_root(std::move(root)) {}
  Conf& Library(unsigned long id, const std::string& path, const char* name = "ODBC") {
    std::string& s = m_sections[m_root + "\\DRIVERS\\" + std::to_string(id)];
    s += "LIBRARY = \"" + path + "\"\nNAME = \"" + name + "\"\n";
    return *this;
  }
  Conf& Line(const std::string& section, const std::string& line) {
    m_sections[section] += line + "\n";
    return *this;
  }
  std::string Text() const {
    std::string text = std::string("[") + kInstanceKey + "]\n";
    for (const auto& [key, lines] : m_sections) text += std::string("[") + kInstanceKey + "\\" + key + "]\n" + lines;
    return text;
  }

 private:
  std::string m_root;
  std::map<std::string, std::string> m_sections;
};

// The fake library's script controls, reached in the copy the module loaded.
class Fake {
 public:
  explicit Fake(const std::string& path) : m_handle(dlopen(path.c_str(), RTLD_NOW)) {
    EXPECT_NE(m_handle, nullptr) << path;
    Reset();
  }
  ~Fake() {
    if (m_handle) dlclose(m_handle);
  }
  void Script(const char* key, const std::string& value) const {
    reinterpret_cast<void (*)(const char*, const char*)>(dlsym(m_handle, "GXFakeOdbcScript"))(key, value.c_str());
  }
  void Reset() const { reinterpret_cast<void (*)()>(dlsym(m_handle, "GXFakeOdbcReset"))(); }
  std::string Get(const char* key) const {
    auto get = reinterpret_cast<size_t (*)(const char*, char*, size_t)>(dlsym(m_handle, "GXFakeOdbcGet"));
    std::string value(get(key, nullptr, 0), '\0');
    value.resize(std::min(value.size(), get(key, value.data(), value.size() + 1)));
    return value;
  }
  long Count(const char* entry) const {
    return reinterpret_cast<long (*)(const char*)>(dlsym(m_handle, "GXFakeOdbcCount"))(entry);
  }

 private:
  void* m_handle;
};

// Runs general administration command `cmd` of `admin` with `inbuf` and an
// outbuf of `outSize` bytes (handed back in `outbuf`).
inline HRESULT AdminCommand(IGXAdmin* admin, IGXContext* context, unsigned long cmd, IGXBuffer* inbuf, size_t outSize,
                            GXPtr<IGXBuffer>* outbuf = nullptr) {
  auto in = GXPtr<IGXValList>::Adopt(GXCreateValList());
  auto out = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListInt(in.get(), GXADMIN_GENCMD, static_cast<int32_t>(cmd));
  GXAdminSetBuffer(in.get(), GXADMIN_INBUF, inbuf);
  auto o = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  o->Alloc(static_cast<unsigned long>(outSize ? outSize : 1));
  GXAdminSetBuffer(in.get(), GXADMIN_OUTBUF, o.get());
  if (outbuf) *outbuf = o;
  return admin->Execute(0, in.get(), out.get(), nullptr, 0, 0, 0, context, nullptr);
}

// AdminCommand with an inbuf of raw big-endian bytes and an outbuf of 64.
inline HRESULT AdminBytes(IGXAdmin* admin, IGXContext* context, unsigned long cmd, const std::vector<uint8_t>& bytes,
                          GXPtr<IGXBuffer>* outbuf = nullptr) {
  auto b = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  b->Alloc(static_cast<unsigned long>(bytes.size() ? bytes.size() : 1));
  if (!bytes.empty()) std::memcpy(b->GetAddress(), bytes.data(), bytes.size());
  return AdminCommand(admin, context, cmd, b.get(), 64, outbuf);
}

// One entry of a set command (100): id, type, value, big-endian.
inline std::vector<uint8_t> SetEntry(uint16_t id, uint8_t type, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  return {uint8_t(id >> 8), uint8_t(id), type, uint8_t(u >> 24), uint8_t(u >> 16), uint8_t(u >> 8), uint8_t(u)};
}
// A set command's inbuf: the entry count, the reload flag, the entries.
inline std::vector<uint8_t> SetRequest(uint8_t reload, std::initializer_list<std::vector<uint8_t>> entries) {
  std::vector<uint8_t> b = {0, uint8_t(entries.size()), reload};
  for (const auto& e : entries) b.insert(b.end(), e.begin(), e.end());
  return b;
}

// A temporary directory for gx.conf, odbcinst.ini and odbc.ini (reached
// through ODBCSYSINI and ODBCINI), removed at the end.
class OdbcDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "odbc_test_XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    m_dir = pattern;
    GXSetEngineIdentity("CCS0", 1);
    WriteOdbcIni("");
  }
  void TearDown() override {
    GXGDSSetConfigFile(nullptr);
    std::error_code ec;
    fs::remove_all(m_dir, ec);
    fs::remove(SharedSqlitePath(), ec);
  }

  // odbc.ini sections (odbcinst.ini names the two real drivers).
  void WriteOdbcIni(const std::string& dataSources) {
    std::ofstream(Path("odbcinst.ini")) << "[SQLite3]\nDriver = " << kSqliteDriver << "\n\n[PostgreSQL]\nDriver = "
                                        << kPostgresDriver << "\n";
    std::ofstream(Path("odbc.ini")) << dataSources;
    setenv("ODBCSYSINI", m_dir.c_str(), 1);
    setenv("ODBCINI", Path("odbc.ini").c_str(), 1);
  }

  std::string Path(const std::string& relative) const { return m_dir + "/" + relative; }

  // The driver manager keeps what it read of an odbc.ini and may go back
  // to an earlier test's file (gone by then), so the tests of a process
  // share one directory for odbcinst.ini, odbc.ini and the SQLite file:
  // "books" on SQLite, `postgres` (the server's "pgbooks" section) beside it.
  void WriteSharedDataSources(const std::string& postgres) {
    const std::string dir = fs::path(SharedSqlitePath()).parent_path().string();
    static const bool removedAtExit = [] {  // the process's directory goes when the process ends
      std::atexit([] {
        std::error_code ec;
        fs::remove_all(fs::path(SharedSqlitePath()).parent_path(), ec);
      });
      return true;
    }();
    (void)removedAtExit;
    std::error_code ec;
    fs::create_directories(dir, ec);
    std::ofstream(dir + "/odbcinst.ini") << "[SQLite3]\nDriver = " << kSqliteDriver << "\n\n[PostgreSQL]\nDriver = "
                                         << kPostgresDriver << "\n";
    std::ofstream(dir + "/odbc.ini") << "[books]\nDriver = SQLite3\nDatabase = " << SharedSqlitePath() << "\n\n"
                                     << postgres;
    setenv("ODBCSYSINI", dir.c_str(), 1);
    setenv("ODBCINI", (dir + "/odbc.ini").c_str(), 1);
  }
  static std::string SharedSqlitePath() {
    return (fs::temp_directory_path() / ("odbc_shared_" + std::to_string(getpid())) / "books.db").string();
  }

  static std::string ErrorCode(IUnknown* object) {
    GXPtr<IGXError> error;
    if (object->QueryInterface(IID_IGXError, error.put_void()) != GX_OK) return "<no IGXError>";
    char code[32] = {};
    error->GetErrorCode(code, sizeof code);
    return code;
  }
  static std::string ErrorMessage(IUnknown* object) {
    GXPtr<IGXError> error;
    if (object->QueryInterface(IID_IGXError, error.put_void()) != GX_OK) return "<no IGXError>";
    char message[256] = {};
    error->GetErrorMessage(nullptr, message, sizeof message);
    return message;
  }

  std::string m_dir;
};

}  // namespace odbctest

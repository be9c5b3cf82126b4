// What the engine host's tests share: a temporary directory, a gx.conf
// writer, and the class ids of the test components.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "gx/types.h"

namespace gx::engine::test {

inline constexpr char kProbeId[] = "{5A3E0010-1111-2222-3344-556677889910}";
inline constexpr char kInlineId[] = "{5A3E0001-1111-2222-3344-556677889901}";
inline constexpr char kCfdllId[] = "{5A3E0002-1111-2222-3344-556677889902}";
inline constexpr char kAppLogicId[] = "{5A3E0020-1111-2222-3344-556677889920}";
inline constexpr char kMissingId[] = "{5A3E00FF-1111-2222-3344-5566778899FF}";

inline constexpr char kServerRoot[] = "SOFTWARE\\Brevanta\\Application Server\\4.0\\";
inline constexpr char kClassImpRoot[] = "SOFTWARE\\Brevanta\\Application Server\\ClassImp\\";

class TempDir {
 public:
  // A test without its directory stops here: its files would otherwise go
  // to the root directory ("/" + name).
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gxengine-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      std::perror(("no temporary directory " + pattern).c_str());
      std::abort();
    }
    m_path = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
  }
  const std::string& Path() const { return m_path; }
  std::string File(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

// A gx.conf built section by section: Key(path) starts a section, Text and
// Number add values to it.
class ConfText {
 public:
  ConfText& Key(const std::string& path) {
    m_text << "[" << path << "]\n";
    return *this;
  }
  ConfText& Text(const std::string& name, const std::string& value) {
    m_text << name << " = \"";
    for (char c : value) {
      if (c == '"' || c == '\\') m_text << '\\';
      m_text << c;
    }
    m_text << "\"\n";
    return *this;
  }
  ConfText& Number(const std::string& name, unsigned long value) {
    m_text << name << " = " << value << "\n";
    return *this;
  }
  // An AppLogic-style class table entry naming a library.
  ConfText& ClassImp(const std::string& classId, const std::string* library) {
    Key(kClassImpRoot + classId + "\\1.0").Text("Name", "class" + classId.substr(1, 8));
    if (library) Text("Library", *library);
    return *this;
  }
  std::string Str() const { return m_text.str(); }
  // Through a temporary file and a rename: an engine that reads the file
  // meanwhile never meets it half written.
  void WriteTo(const std::string& path) const {
    std::ofstream(path + ".new") << m_text.str();
    std::rename((path + ".new").c_str(), path.c_str());
  }

 private:
  std::ostringstream m_text;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace gx::engine::test

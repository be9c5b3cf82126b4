#include "gen/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "driver/session.h"

namespace tidl {
namespace {

// The permissions a newly created file gets: mkstemp makes it private.
mode_t CreationMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

OutputFile::OutputFile(std::string target) : m_target(std::move(target)) {
  std::string pattern = m_target + ".tmp-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) return;
  fchmod(fd, CreationMode());
  close(fd);
  m_temporary = name.data();
  m_stream.open(m_temporary, std::ios::out | std::ios::trunc);
  if (!m_stream.is_open()) {
    std::error_code ec;
    std::filesystem::remove(m_temporary, ec);
    m_temporary.clear();
  }
}

OutputFile::~OutputFile() {
  if (m_handedOver || m_temporary.empty()) return;
  m_stream.close();
  std::error_code ec;
  std::filesystem::remove(m_temporary, ec);
}

bool OutputFile::Close() {
  if (!m_stream.is_open()) return false;
  m_stream.flush();
  bool good = m_stream.good();
  m_stream.close();
  good = good && !m_stream.fail();
  if (!good) {
    std::error_code ec;
    std::filesystem::remove(m_temporary, ec);
    m_temporary.clear();
    return false;
  }
  Session::Current().AddPendingOutput(m_temporary, m_target);
  m_handedOver = true;
  return true;
}

}  // namespace tidl

#include "gen/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "diag/semantic_report.h"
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

std::unique_ptr<OutputFile> OpenGenerated(C_YaccToken& element, const std::string& target, bool claim, bool notice) {
  if (claim) {
    if (const std::string* first = Session::Current().ClaimOutputFile(target, PlaceOf(element))) {
      ReportSemantic(element, TIDL_MSG_FILE_WRITTEN_TWICE, TIDL_SEV_ERROR, {target, *first});
    }
  }
  auto file = std::make_unique<OutputFile>(target);
  if (!file->is_open()) element.LogMessage(nullptr, g_pMsgDB(), TIDL_MSG_CANNOT_OPEN_OUTPUT, TIDL_SEV_ERROR, 0, {target});
  if (notice && !theSwitches()->quiet)
    element.LogMessage(nullptr, g_pMsgDB(), TIDL_MSG_CREATING, TIDL_SEV_INFO, 0, {target});
  return file;
}

std::unique_ptr<OutputFile> OpenUserFile(C_YaccToken& element, const std::string& target) {
  if (const std::string* first = Session::Current().ClaimOutputFile(target, PlaceOf(element)))
    ReportSemantic(element, TIDL_MSG_FILE_WRITTEN_TWICE, TIDL_SEV_ERROR, {target, *first});
  std::error_code ec;
  if (std::filesystem::exists(target, ec)) {
    if (!theSwitches()->quiet) element.LogMessage(nullptr, g_pMsgDB(), TIDL_MSG_KEEPING, TIDL_SEV_INFO, 0, {target});
    return nullptr;
  }
  return OpenGenerated(element, target, false);
}

void CloseGenerated(C_YaccToken& element, std::unique_ptr<OutputFile> file) {
  if (file && !file->Close())
    element.LogMessage(nullptr, g_pMsgDB(), TIDL_MSG_CANNOT_OPEN_OUTPUT, TIDL_SEV_ERROR, 0, {file->target()});
}

}  // namespace tidl

#include "gen/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "diag/semantic_report.h"
#include "driver/session.h"

namespace tidl {
namespace {

// A temporary file's name: the target's, the process and a count, so that
// names never repeat within a run; the open is exclusive (O_EXCL), so a
// file already there is never reused, and the mode is the usual one under
// the umask.
int OpenTemporary(const std::string& target, std::string& name) {
  static std::atomic<unsigned long> count{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = target + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(++count);
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

void OutputFile::Text::Write(const char* data, size_t size) {
  for (size_t done = 0; !failed && done < size;) {
    ssize_t n = fd < 0 ? -1 : write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    failed = n <= 0;
    if (!failed) done += static_cast<size_t>(n);
  }
}

void OutputFile::Text::Spill() {
  Write(text.data(), text.size());
  text.clear();
}

OutputFile::Text::int_type OutputFile::Text::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  if (text.size() >= kBuffer) Spill();
  text.push_back(traits_type::to_char_type(c));
  return c;
}

std::streamsize OutputFile::Text::xsputn(const char* s, std::streamsize n) {
  size_t size = static_cast<size_t>(n);
  // A large text (a writer's gathered lines) goes to the file as it is,
  // after what the buffer holds: copying it would cost more than the call.
  if (size >= kDirect || text.size() + size > kBuffer) {
    Spill();
    if (size >= kDirect) {
      Write(s, size);
      return n;
    }
  }
  text.append(s, size);
  return n;
}

OutputFile::OutputFile(std::string target) : m_target(std::move(target)) {
  m_text.fd = OpenTemporary(m_target, m_temporary);
  if (m_text.fd < 0) m_temporary.clear();
}

OutputFile::~OutputFile() {
  if (m_text.fd >= 0) close(m_text.fd);
  if (m_handedOver || m_temporary.empty()) return;
  std::error_code ec;
  std::filesystem::remove(m_temporary, ec);
}

bool OutputFile::Close() {
  if (m_text.fd < 0) return false;
  m_text.Spill();
  bool good = close(m_text.fd) == 0 && !m_text.failed;
  m_text.fd = -1;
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
  if (!file->is_open()) ReportSemantic(element, TIDL_MSG_CANNOT_OPEN_OUTPUT, TIDL_SEV_ERROR, {target});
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
    ReportSemantic(element, TIDL_MSG_CANNOT_OPEN_OUTPUT, TIDL_SEV_ERROR, {file->target()});
}

}  // namespace tidl

// GXTemplate::Load: reading one template file, converting it into the
// engine's character set and parsing it; and the freshness check the
// module's cache relies on.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <new>

#include "gx/fileinfo.h"
#include "gx_template.h"
#include "template_messages.h"

namespace {

// Room the reader leaves past the file's bytes (a terminator and slack).
constexpr unsigned long kSlack = 16;

// Reads exactly `size` bytes, or as many as the file still has.
size_t ReadAll(int fd, uint8_t* into, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, into + done, size - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

}  // namespace

void GXTemplate::Log(unsigned long id, const char* argument) const {
  if (m_owner) m_owner->LogTemplateMessage(id, argument);
}

bool GXTemplate::IsValid() const {
  if (m_path.empty()) return false;
  unsigned long size = 0, time = 0;
  return GXGetFileInfo(m_path.c_str(), &size, &time) && size == m_fileSize && time == m_fileTime;
}

HRESULT GXTemplate::ReadFile(const char* path, std::unique_ptr<uint8_t[]>* text) const {
  uint8_t* buffer = new (std::nothrow) uint8_t[m_fileSize + kSlack];
  if (!buffer) {
    Log(GXMSG_TMPL_NOTEXTMEMORY, nullptr);
    return GXE_OUTOFMEMORY;
  }
  text->reset(buffer);
  std::memset(buffer, 0, m_fileSize + kSlack);
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    Log(GXMSG_TMPL_NOOPEN, nullptr);
    return GXE_TMPL_INVALID;
  }
  ReadAll(fd, buffer, m_fileSize);
  ::close(fd);
  return GX_OK;
}

void GXTemplate::Convert(const char* charset, IGXNLSEnvironment* environment,
                         std::unique_ptr<uint8_t[]>* text, size_t* length) {
  if (!charset || !*charset || !environment) return;
  char own[GX_CHARSET_NAME_MAX + 1] = {};
  if (environment->GetCharset(own, sizeof own) != GX_OK || std::strcmp(own, charset) == 0) return;
  GXPtr<IGXNLSConversionContext> context;
  if (environment->GetConversionContext(context.put()) != GX_OK || !context) return;
  const unsigned long room = (m_fileSize + kSlack) * 2;
  std::unique_ptr<uint8_t[]> converted(new (std::nothrow) uint8_t[room]);
  if (!converted) return;
  std::memset(converted.get(), 0, room);
  // One byte stays free, so that the result is always terminated.
  if (GXConvertByteBuffer(context.get(), reinterpret_cast<const char*>(text->get()), *length, charset,
                          reinterpret_cast<char*>(converted.get()), room - 1, own) != GX_OK)
    return;
  *length = std::strlen(reinterpret_cast<const char*>(converted.get()));
  *text = std::move(converted);
  m_charset = charset;
}

HRESULT GXTemplate::Load(const char* path, const char* charset, IGXNLSEnvironment* environment) {
  if (!path || !*path) return GXE_NOTAVAILABLE;
  if (!GXGetFileInfo(path, &m_fileSize, &m_fileTime) || m_fileSize == 0 || m_fileTime == 0 ||
      m_fileSize >= GX_TMPL_NOPOS) {
    Log(GXMSG_TMPL_NOFILEINFO, path);
    return GXE_TMPL_INVALID;
  }
  std::unique_ptr<uint8_t[]> text;
  if (HRESULT hr = ReadFile(path, &text); hr != GX_OK) return hr;
  size_t length = std::strlen(reinterpret_cast<const char*>(text.get()));
  Convert(charset, environment, &text, &length);
  if (length == 0) {
    Log(GXMSG_TMPL_NOTEXT, path);
    return GXE_TMPL_INVALID;
  }
  // The text must stay valid for the template's life: a converted text can
  // be longer than the raw one, so the terminator goes at its own length.
  HRESULT hr = LoadFromBuffer(0, text.release(), length);
  if (hr != GX_OK) return hr;
  try {
    m_path = path;
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
  return GX_OK;
}

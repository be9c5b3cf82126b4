// The file transfer commands (200-226) and the registration and project
// commands (190-193): the payload unpacked, the operation called, its
// result text in the reply. Every text of a payload must end with its zero
// within the request; one that does not is missing input.
#include <algorithm>
#include <cstring>

#include "file_ops.h"
#include "file_results.h"
#include "gx/admin_wire.h"
#include "gx/bigendian.h"
#include "gx/gds.h"
#include "registration.h"
#include "request_frame.h"
#include "tas_messages.h"
#include "tas_state.h"

namespace gx::tas {
namespace {

inline constexpr size_t kProjectTextBytes = 256;

// The zero-terminated text at *at; false (nothing read) when the payload
// ends before its zero.
bool Text(const Request& r, size_t* at, std::string* out) {
  if (!r.Payload() || *at >= r.PayloadLength()) return false;
  const auto* start = r.Payload() + *at;
  const void* zero = std::memchr(start, 0, r.PayloadLength() - *at);
  if (!zero) return false;
  const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(zero) - start);
  out->assign(reinterpret_cast<const char*>(start), length);
  *at += length + 1;
  return true;
}

// The payload's first text, or empty (missing input) without its zero.
std::string FirstText(const Request& r) {
  size_t at = 0;
  std::string text;
  return Text(r, &at, &text) ? text : std::string();
}

std::vector<uint8_t> TextData(const std::string& text) {
  std::vector<uint8_t> data(text.begin(), text.end());
  data.push_back(0);
  return data;
}

void Append32(std::vector<uint8_t>* data, uint32_t value) {
  data->resize(data->size() + 4);
  gx::be::put32(data->data() + data->size() - 4, value);
}

// GETFILE and GETTEXTFILE: the size, then the bytes, converted or not.
void SendWhole(Request& r, bool text) {
  size_t at = 0;
  std::string path, lineBreak;
  if (!Text(r, &at, &path)) return r.Fail("");
  if (text) Text(r, &at, &lineBreak);
  std::string output;
  uint32_t size = 0;
  if (getFileSize(path, &size, &output) < 0) return r.Fail("");
  const bool convert = text && lineBreak == "\r\n";
  // Converted, every LF grows by a CR: the room is checked on the result.
  if (!convert && size > ReplyRoom()) return r.Fail(Result(MSG_TAS_FILE_UNREADABLE, path));
  std::vector<uint8_t> content;
  if (SendFile(path, size, &content, &output) < 0) return r.Fail("");
  if (convert) fix_linebreaks(&content, 1);
  if (content.size() > ReplyRoom()) return r.Fail(Result(MSG_TAS_FILE_UNREADABLE, path));
  std::vector<uint8_t> data;
  data.reserve(content.size() + 4);
  Append32(&data, static_cast<uint32_t>(content.size()));
  data.insert(data.end(), content.begin(), content.end());
  r.Succeed({}, data);
}

}  // namespace

void HandleDeleteFiles(Request& r) {
  TasLog(MSG_TAS_CMD_DELETE, GX_SEV_INFO);
  std::string output;
  DeleteFiles(FirstText(r), &output);
  r.Succeed({}, TextData(output));
}

void HandleCheckFiles(Request& r) {
  TasLog(MSG_TAS_CMD_CHECK, GX_SEV_INFO);
  std::string result;
  CheckFiles(FirstText(r), &result);
  r.Succeed({}, TextData(result));
}

void HandleGetFileSize(Request& r) {
  TasLog(MSG_TAS_CMD_CHECK, GX_SEV_INFO);
  std::string output;
  uint32_t size = 0;
  const int found = getFileSize(FirstText(r), &size, &output);
  std::vector<uint8_t> data = TextData(output);
  Append32(&data, size);
  if (found < 0) return r.Fail("", data);
  r.Succeed({}, data);
}

void HandlePutFile(Request& r) {
  TasLog(MSG_TAS_CMD_PUT, GX_SEV_INFO);
  std::string output;
  ReceiveFile(r.Payload(), r.PayloadLength(), &output);
  r.Succeed({}, TextData(output));
}

void HandlePutTextFile(Request& r) {
  TasLog(MSG_TAS_CMD_PUT, GX_SEV_INFO);
  size_t at = 0;
  std::string path, lineBreak, output;
  uint32_t length = 0;
  const bool whole = Text(r, &at, &path) && Text(r, &at, &lineBreak) && r.PayloadLength() - at >= 4 &&
                     (length = gx::be::get32(r.Payload() + at), r.PayloadLength() - at - 4 >= length);
  const int written = whole ? ReceiveTextFile(path, lineBreak, r.Payload() + at + 4, length, &output)
                            : ReceiveTextFile(path, lineBreak, nullptr, 0, &output);
  if (written != 0) return r.Fail("", TextData(output));
  r.Succeed({}, TextData(output));
}

void HandleGetFile(Request& r) {
  TasLog(MSG_TAS_CMD_GET, GX_SEV_INFO);
  SendWhole(r, false);
}

void HandleGetTextFile(Request& r) {
  TasLog(MSG_TAS_CMD_GET, GX_SEV_INFO);
  SendWhole(r, true);
}

void HandleRegister(Request& r) {
  TasLog(MSG_TAS_CMD_REGISTER, GX_SEV_INFO);
  std::string output;
  CallGXReg(FirstText(r), &output);
  r.Succeed({}, TextData(output));
}

void HandleRegisterGuid(Request& r) {
  TasLog(MSG_TAS_CMD_REGISTER, GX_SEV_INFO);
  std::string output;
  CallGXRegGUID(FirstText(r), &output);
  r.Succeed({}, TextData(output));
}

void HandleRegProject(Request& r) {
  TasLog(MSG_TAS_CMD_REGPROJECT, GX_SEV_INFO);
  std::string output;
  RegProject(FirstText(r), &output);
  r.Succeed({}, TextData(output));
}

void HandleListProjects(Request& r) {
  TasLog(MSG_TAS_CMD_LISTPROJECTS, GX_SEV_INFO);
  std::vector<uint8_t> data;
  const uint32_t count = NumRegdProjects();
  Append32(&data, count);
  for (uint32_t i = 0; i < count; ++i) {
    const std::vector<uint8_t> text = TextData(GetRegdProject(i, kProjectTextBytes));
    data.insert(data.end(), text.begin(), text.end());
  }
  r.Succeed({}, data);
}

}  // namespace gx::tas

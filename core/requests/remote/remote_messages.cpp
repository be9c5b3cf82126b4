/*
 * Turns remote requests and their replies into byte buffers and back. The sender uses WriteRequest
 * and ReadReply, the receiver ReadRequest and WriteReply; the raw header travels from ReadRequest
 * into WriteReply unchanged, so the reply carries the ids of its request. The lists marshal
 * themselves behind a fixed-size front part.
 */
#include "remote_messages.h"

#include <cstring>

#include "gx/bigendian.h"
#include "gx/iids.h"
#include "gx/ptr.h"
#include "gx/results.h"

namespace gx::reqp {

namespace {

GXPtr<IGXMarshal> MarshalOf(IGXValList* list) {
  GXPtr<IGXMarshal> marshal;
  if (list) list->QueryInterface(IID_IGXMarshal, marshal.put_void());
  return marshal;
}

// The class id's text as this thread last wrote or read it: a caller sends
// the same AppLogic again and again, and the text form costs more than the
// rest of the header.
struct ClassIdText {
  bool valid = false;
  GUID id;
  char text[kClassIdBytes];
};
// One per thread, so no lock is needed, and one per direction, so that a thread which both sends
// and receives does not keep displacing its own entry.
thread_local ClassIdText t_written, t_read;

HRESULT NewBuffer(unsigned long size, GXPtr<IGXBuffer>* out) {
  *out = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  if (!*out) return GXE_CF_FAIL;
  if (HRESULT hr = (*out)->Alloc(size); hr != GX_OK) return hr;
  if (!(*out)->GetAddress()) return GXE_CF_FAIL;
  return GX_OK;
}

}  // namespace

void WriteHeader(uint8_t* at, const MessageHeader& header) {
  be::put32(at, kHeaderBytes);
  be::put32(at + 4, 0);
  be::put32(at + 8, header.address);
  be::put32(at + 12, header.port);
  be::put32(at + 16, header.token);
  be::put32(at + 20, header.id.low);
  be::put32(at + 24, header.id.high);
}

HRESULT WriteRequest(const MessageHeader& header, const GUID& classId, IGXValList* input, IGXBuffer** out) {
  *out = nullptr;
  GXPtr<IGXMarshal> marshal = MarshalOf(input);
  if (!marshal) return GXE_CF_FAIL;
  unsigned long size = 0;
  // An empty list marshals to no bytes: the message then ends with the class id.
  if (HRESULT hr = marshal->MarshalSize(&size); hr != GX_OK) return hr;
  GXPtr<IGXBuffer> buffer;
  // The body follows the fixed 66 bytes: a list of 10 bytes makes a message of 76.
  if (HRESULT hr = NewBuffer(size + kRequestBodyOffset, &buffer); hr != GX_OK) return hr;
  uint8_t* at = buffer->GetAddress();
  WriteHeader(at, header);
  if (!t_written.valid || !(t_written.id == classId)) {
    char text[GX_GUID_STRING_SIZE];
    // Cleared before the conversion, so that a failure cannot leave an entry that pairs one id
    // with another's text.
    t_written.valid = false;
    if (HRESULT hr = GXGUIDToString(&classId, text, sizeof text); hr != GX_OK) return hr;
    std::memcpy(t_written.text, text, kClassIdBytes);
    t_written.id = classId;
    t_written.valid = true;
  }
  std::memcpy(at + kHeaderBytes, t_written.text, kClassIdBytes);
  if (HRESULT hr = marshal->MarshalBuffer(buffer.get(), kRequestBodyOffset); hr != GX_OK) return hr;
  *out = buffer.detach();
  return GX_OK;
}

HRESULT ReadRequest(IGXBuffer* message, uint8_t (&rawHeader)[kHeaderBytes], GUID* classId,
                    IGXValList* input) {
  std::memset(rawHeader, 0, sizeof rawHeader);
  if (!message || !message->GetAddress() || message->GetSize() < kRequestBodyOffset) return GXE_CF_FAIL;
  const uint8_t* at = message->GetAddress();
  // Copied before any check of its content, because a refusal is answered with this header too.
  std::memcpy(rawHeader, at, kHeaderBytes);
  if (be::get32(at) != kHeaderBytes) return GXE_CF_FAIL;
  const char* text = reinterpret_cast<const char*>(at + kHeaderBytes);
  // The raw text is compared, so the same id spelled differently merely misses here and is parsed
  // again.
  if (t_read.valid && std::memcmp(t_read.text, text, kClassIdBytes) == 0) {
    *classId = t_read.id;
  } else {
    t_read.valid = false;
    if (GXStringToGUID(text, kClassIdBytes, classId) != GX_OK) return GXE_CF_FAIL;
    std::memcpy(t_read.text, text, kClassIdBytes);
    t_read.id = *classId;
    t_read.valid = true;
  }
  // Checked after both branches, since the null id parses and may be remembered like any other.
  if (*classId == IID_INULL) return GXE_CF_FAIL;
  GXPtr<IGXMarshal> marshal = MarshalOf(input);
  if (!marshal || marshal->UnmarshalBuffer(message, kRequestBodyOffset) != GX_OK) return GXE_CF_FAIL;
  return GX_OK;
}

HRESULT WriteReply(const uint8_t (&rawHeader)[kHeaderBytes], uint32_t status, IGXValList* output,
                   IGXBuffer** out) {
  *out = nullptr;
  GXPtr<IGXMarshal> marshal = MarshalOf(output);
  unsigned long size = 0;
  // A null output list ends up here as well: even a status of 3 then goes out as 1.
  if (!marshal || marshal->MarshalSize(&size) != GX_OK) {
    size = 0;
    status = kStatusFailed;
  }
  GXPtr<IGXBuffer> buffer;
  if (HRESULT hr = NewBuffer(size + kReplyBodyOffset, &buffer); hr != GX_OK) {
    if (size == 0) return hr;
    // The list is too big to copy: the reply still goes, failed and empty.
    size = 0;
    status = kStatusFailed;
    if (hr = NewBuffer(kReplyBodyOffset, &buffer); hr != GX_OK) return hr;
  }
  uint8_t* at = buffer->GetAddress();
  std::memcpy(at, rawHeader, kHeaderBytes);
  // The fresh buffer has exactly 32 bytes. Keeping the larger one would not do, as ReadReply takes
  // whatever lies behind byte 32 for a list.
  if (size != 0 && marshal->MarshalBuffer(buffer.get(), kReplyBodyOffset) != GX_OK) {
    if (HRESULT hr = NewBuffer(kReplyBodyOffset, &buffer); hr != GX_OK) return hr;
    at = buffer->GetAddress();
    std::memcpy(at, rawHeader, kHeaderBytes);
    status = kStatusFailed;
  }
  // Written last, because each fallback above may still have turned the status to failed.
  be::put32(at + kHeaderBytes, status);
  *out = buffer.detach();
  return GX_OK;
}

bool ReadReply(IGXBuffer* reply, uint32_t* status, IGXValList* output) {
  *status = kStatusFailed;
  // An empty output list marshals to no bytes: a reply of 32 bytes is whole.
  if (!reply || !reply->GetAddress() || reply->GetSize() < kReplyBodyOffset) return false;
  const uint8_t* at = reply->GetAddress();
  // Offsets 8 and 12 hold the target address and port, which are never zero in a valid reply.
  if (be::get32(at) != kHeaderBytes || be::get32(at + 8) == 0 || be::get32(at + 12) == 0) return false;
  *status = be::get32(at + kHeaderBytes);
  if (reply->GetSize() == kReplyBodyOffset) return true;
  // A null output gives no marshal, so a caller can read the status alone. A list that does not
  // unmarshal leaves the status and the result as they are.
  if (GXPtr<IGXMarshal> marshal = MarshalOf(output)) marshal->UnmarshalBuffer(reply, kReplyBodyOffset);
  return true;
}

}  // namespace gx::reqp

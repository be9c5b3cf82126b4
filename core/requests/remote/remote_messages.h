// The three messages of a remote request, written and read in one place:
//
//   request      header, class id text (38 bytes, no NUL), marshalled input list
//   final reply  header of the request, u32 status (3 done, 1 failed), marshalled output list
//   chunk        raw output bytes (framing is the connection's)
//
// The 28-byte header: u32 28, u32 0, u32 target address, u32 target port,
// u32 manager token, u32 request id low, u32 request id high. Every number
// is big-endian.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gx/request.h"
#include "gx/types.h"
#include "gx/value.h"

namespace gx::reqp {

inline constexpr uint32_t kRequestType = 0x06010001;
inline constexpr size_t kHeaderBytes = 28;
inline constexpr size_t kClassIdBytes = 38;
inline constexpr size_t kRequestBodyOffset = kHeaderBytes + kClassIdBytes;  // 66
inline constexpr size_t kReplyBodyOffset = kHeaderBytes + 4;                 // 32
inline constexpr uint32_t kStatusDone = 3;
inline constexpr uint32_t kStatusFailed = 1;

struct MessageHeader {
  uint32_t address = 0;
  uint32_t port = 0;
  uint32_t token = 0;
  tagGXRequestID id{0, 0};
};

void WriteHeader(uint8_t* at, const MessageHeader& header);

// A request message in a new buffer: 0 (an empty input list gives a
// message of 66 bytes); GXE_CF_FAIL for no buffer; the list's own
// marshalling failure otherwise.
HRESULT WriteRequest(const MessageHeader& header, const GUID& classId, IGXValList* input, IGXBuffer** out);

// Reads a request message: its raw header (for the reply), its class id and
// its input list (empty in a message of 66 bytes). Refuses (GXE_CF_FAIL) a
// message shorter than 66 bytes, a header length other than 28, a class id that does not parse or is the
// null id, and a list that does not unmarshal. *rawHeader is filled as soon
// as the header is there, so that a refusal still echoes it.
HRESULT ReadRequest(IGXBuffer* message, uint8_t (&rawHeader)[kHeaderBytes], GUID* classId,
                    IGXValList* input);

// A final reply in a new buffer. A list that cannot be marshalled still
// gives a reply: status 1 and no list.
HRESULT WriteReply(const uint8_t (&rawHeader)[kHeaderBytes], uint32_t status, IGXValList* output,
                   IGXBuffer** out);

// Reads a final reply: its status (1 when the reply is shorter than 32
// bytes or its header is not valid: length 28 and a nonzero address and
// port) and, for a valid one, its list into `output` (when not null; a
// reply of 32 bytes carries an empty list). True when valid.
bool ReadReply(IGXBuffer* reply, uint32_t* status, IGXValList* output);

}  // namespace gx::reqp

// GXTS_Stream: bounded buffering in front of the caller's stream.
#include "stream_sink.h"

#include <cstring>

GXTS_Stream::GXTS_Stream(IGXStream* stream, const GXTemplateLimits& limits)
    : m_stream(GXPtr<IGXStream>::Share(stream)),
      m_tagsLeft(limits.tagEvaluations),
      m_bytesLeft(limits.outputBytes),
      m_tileMinMax(limits.tileMinMax) {}

GXTS_Stream::~GXTS_Stream() { PassOn(); }

// Reached when the text does not fit behind what is held. With 4000 bytes held and 200 arriving,
// the 4000 are sent and the 200 become the new content.
void GXTS_Stream::WriteLong(const char* text, size_t length) {
  PassOn();
  if (length >= kCapacity) {
    Send(text, length);
    return;
  }
  std::memcpy(m_buffer.data(), text, length);
  m_held = length;
}

void GXTS_Stream::PassOn() {
  if (m_held == 0) return;
  const size_t held = m_held;
  // Cleared before sending, so a failed Send never leaves the same bytes to go out again.
  m_held = 0;
  Send(m_buffer.data(), held);
}

void GXTS_Stream::Send(const char* text, size_t length) {
  if (!m_stream || m_status != GX_OK) return;
  // A piece beyond the budget is dropped whole, not cut.
  if (length > m_bytesLeft) {
    m_status = GXE_TMPL_TOOMUCHWORK;
    return;
  }
  m_bytesLeft -= length;
  const HRESULT r = m_stream->Send(0, text, length);
  if (GXFailed(r)) m_status = r;
}

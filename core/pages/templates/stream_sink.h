// GXTS_Stream: the end of every output chain, over the caller's IGXStream.
// It collects output in a buffer of fixed capacity and passes it on in
// pieces of at most that size (a longer write goes straight through after
// what is held), so a page costs few Sends whatever its values. The first
// failure of the stream is kept; later output is dropped and generation ends
// with that code.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "gx/ptr.h"
#include "gx/stream.h"
#include "gx/template.h"
#include "template_stream.h"

class GXTS_Stream final : public GXTemplateStream {
 public:
  static constexpr size_t kCapacity = 4096;
  static constexpr size_t kShortValue = 64;

  // The stream is held counted.
  explicit GXTS_Stream(IGXStream* stream, const GXTemplateLimits& limits = {});
  // Passes on what is still held.
  ~GXTS_Stream() override;

  // Inline: the generator writes through here for every piece of a page.
  void Write(const char* text, size_t length) override {
    if (!text || length == 0 || m_status != GX_OK) return;
    if (length > kCapacity - m_held) {
      WriteLong(text, length);
      return;
    }
    Copy(m_buffer.data() + m_held, text, length);
    m_held += length;
  }
  // A value's text (up to its first zero byte, within its size). Short
  // values that fit are copied and scanned in one pass.
  void Write(IGXBuffer* buffer) override {
    const uint8_t* bytes = buffer ? buffer->GetAddress() : nullptr;
    if (!bytes || m_status != GX_OK) return;
    const size_t size = buffer->GetSize();
    if (size <= kShortValue && size <= kCapacity - m_held) {
      m_held += CopyText(m_buffer.data() + m_held, bytes, size);
      return;
    }
    const std::string_view text = gx::tmpl::BufferText(buffer);
    Write(text.data(), text.size());
  }

  // Passes on what is held. Called before the data is asked to move through
  // rows: data that writes to the same stream (tile markup) then stays in
  // order with the text written before it.
  void PassOn();
  // 0, or the stream's first failure (or the end of the budget).
  HRESULT Status() const { return m_status; }

  // Counts one tag evaluation (or tile row) against the budget; false, with
  // the status set, once the budget is spent.
  bool Spend() {
    if (m_tagsLeft != 0) {
      --m_tagsLeft;
      return true;
    }
    if (m_status == GX_OK) m_status = GXE_TMPL_TOOMUCHWORK;
    return false;
  }
  uint32_t TileMinMax() const { return m_tileMinMax; }

 private:
  // Most pieces of a page are a few bytes of markup between tags: those are
  // copied inline, with two overlapping moves that stay within both ranges.
  static void Copy(char* out, const char* text, size_t length) {
    if (length >= 8 && length <= 16) {
      uint64_t head, tail;
      std::memcpy(&head, text, 8);
      std::memcpy(&tail, text + length - 8, 8);
      std::memcpy(out, &head, 8);
      std::memcpy(out + length - 8, &tail, 8);
    } else if (length >= 4 && length < 8) {
      uint32_t head, tail;
      std::memcpy(&head, text, 4);
      std::memcpy(&tail, text + length - 4, 4);
      std::memcpy(out, &head, 4);
      std::memcpy(out + length - 4, &tail, 4);
    } else {
      std::memcpy(out, text, length);
    }
  }
  // Copies bytes up to the first zero byte, at most size; the count copied.
  // Eight bytes at a time while no zero byte is among them.
  static size_t CopyText(char* out, const uint8_t* bytes, size_t size) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHighs = 0x8080808080808080ull;
    size_t n = 0;
    for (; n + 8 <= size; n += 8) {
      uint64_t word;
      std::memcpy(&word, bytes + n, 8);
      if ((word - kOnes) & ~word & kHighs) break;
      std::memcpy(out + n, &word, 8);
    }
    for (; n < size && bytes[n] != 0; ++n) out[n] = static_cast<char>(bytes[n]);
    return n;
  }
  // A write that does not fit what is held: the held bytes go first.
  void WriteLong(const char* text, size_t length);
  void Send(const char* text, size_t length);

  GXPtr<IGXStream> m_stream;
  HRESULT m_status = GX_OK;
  uint64_t m_tagsLeft;
  uint64_t m_bytesLeft;
  uint32_t m_tileMinMax;
  size_t m_held = 0;
  std::array<char, kCapacity> m_buffer;
};

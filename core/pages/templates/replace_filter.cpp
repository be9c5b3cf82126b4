// GXTS_Replace: search-and-replace over each piece of output.
#include "replace_filter.h"

GXTS_Replace::GXTS_Replace(GXTemplateStream* inner, std::string_view search,
                           std::string_view replacement)
    : GXTS_Filter(inner), m_search(search), m_replacement(replacement) {}

void GXTS_Replace::Write(const char* text, size_t length) {
  if (!Inner() || !text || length == 0) return;
  ++m_reentry;
  // An empty search text would match everywhere without moving `done` on, so it must not reach the
  // loop. The 31st nested call passes its text on unchanged.
  if (m_search.empty() || m_search.size() > length || m_reentry >= kMaxReentry) {
    Inner()->Write(text, length);
  } else {
    const std::string_view piece(text, length);
    size_t done = 0;
    // The search resumes behind the hit in the original text, so a replacement is never searched
    // itself: with "aa" as search text, "aaa" becomes the replacement and "a".
    for (size_t hit = piece.find(m_search); hit != std::string_view::npos;
         hit = piece.find(m_search, done)) {
      Inner()->Write(text + done, hit - done);
      Inner()->Write(m_replacement.data(), m_replacement.size());
      done = hit + m_search.size();
    }
    Inner()->Write(text + done, length - done);
  }
  --m_reentry;
}

void GXTS_Replace::Write(IGXBuffer* buffer) {
  const std::string_view text = gx::tmpl::BufferText(buffer);
  Write(text.data(), text.size());
}

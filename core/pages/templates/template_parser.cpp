// GXTemplate::LoadFromBuffer: preparing the text and building the tag table.
#include <new>

#include "gx_template.h"
#include "template_messages.h"
#include "text_scan.h"

using gx::tmpl::kNoPos;

HRESULT GXTemplate::LoadFromBuffer(unsigned long flags, unsigned char* buffer, unsigned long length) {
  std::unique_ptr<uint8_t[]> taken(buffer);
  m_tags.clear();
  m_entries.clear();
  m_source.reset();
  m_length = 0;
  // Offsets are 32-bit with GX_TMPL_NOPOS reserved, so longer texts do not fit.
  if (!buffer || length == 0 || length >= GX_TMPL_NOPOS) {
    if (m_owner) m_owner->LogTemplateMessage(GXMSG_TMPL_NOTEXT, "memory template");
    return GXE_TMPL_INVALID;
  }
  m_length = static_cast<uint32_t>(gx::tmpl::Reduce(reinterpret_cast<char*>(buffer), length));
  m_source = std::move(taken);
  // Running out of memory ends the table quietly, keeping the tags found so far.
  try {
    ParseTags(flags);
  } catch (const std::bad_alloc&) {
  }
  try {
    IndexTags();
  } catch (const std::bad_alloc&) {
    m_tags.clear();
    m_entries.clear();
  }
  return GX_OK;
}

void GXTemplate::IndexTags() {
  m_entries.reserve(m_tags.size());
  for (size_t i = 0; i < m_tags.size(); ++i) {
    const GXTemplateTag& tag = *m_tags[i].get();
    const bool closedNext = i + 1 < m_tags.size() && m_tags[i + 1]->IsEnd();
    const bool plainCell = !tag.IsEnd() && tag.TypeCode() == GX_TMPL_TAG_CELL && tag.Visible() &&
                           !tag.Id().empty() && tag.Id()[0] != '$' && closedNext;
    m_entries.push_back({tag.Start(), tag.End(), tag.IsEnd(), plainCell, tag.Id().c_str()});
  }
}

void GXTemplate::ParseTags(unsigned long flags) {
  const std::string_view text = Source();
  size_t pos = 0;
  while (pos != kNoPos) {
    const gx::tmpl::TagOpening found = gx::tmpl::ScanForTag(text, pos, m_prefix);
    if (found.position == kNoPos) break;
    pos = ParseTagAt(found.position, found.isEnd, flags);
  }
}

size_t GXTemplate::ParseTagAt(size_t opening, bool isEnd, unsigned long flags) {
  std::string_view text = Source();
  const size_t close = gx::tmpl::ScanForClose(text, opening + m_prefix.size() + 1, text[opening],
                                              m_prefix, (flags & GX_TMPL_LOAD_PREFIXCLOSE) != 0);
  if (close == kNoPos) return kNoPos;
  // The character after the prefix says what kind of tag this is.
  const size_t marker = opening + 1 + (isEnd ? 1 : 0) + m_prefix.size();
  const char kind = marker < close ? text[marker] : '\0';
  if (kind == '!' && !isEnd) {
    // Short cell <gx!name!default>: the text up to the second '!' is the start
    // tag, the default text its body, the closing delimiter its end tag.
    const size_t second = text.find('!', marker + 1);
    if (second == kNoPos || second >= close || second == marker + 1) return kNoPos;
    GXPtr<GXTemplateTag> cell = GXPtr<GXTemplateTag>::Adopt(new GXTemplateTag(opening, second + 1, false));
    cell->SetCell(text.substr(marker + 1, second - marker - 1));
    AddTag(std::move(cell));
    AddTag(GXPtr<GXTemplateTag>::Adopt(new GXTemplateTag(close, close + 1, true)));
  } else if (kind == 'x' || kind == 'X') {
    // Escaped: <gxx ...> stays in the text as <gx  ...>, for templates that write templates.
    m_source[marker] = ' ';
  } else {
    AddParsedTag(opening, close + 1, isEnd, text.substr(opening, close - opening), flags);
  }
  return close + 1;
}

void GXTemplate::AddParsedTag(size_t start, size_t end, bool isEnd, std::string_view text,
                              unsigned long flags) {
  GXPtr<GXTemplateTag> tag = GXPtr<GXTemplateTag>::Adopt(new GXTemplateTag(start, end, isEnd));
  tag->ParseTag(text, flags);
  AddTag(std::move(tag));
}

// GXTemplateSect: frames, the body walk, output and name resolution. The
// tag kinds are in sect_tags.cpp and sect_tile.cpp.
#include "template_sect.h"

#include "gx/iids.h"
#include "gx/notify.h"

GXTemplateSect::GXTemplateSect(const GXTemplate& tmpl, const GXTemplateOutput& output,
                               IGXTemplateMap* map, IGXTemplateData* data, unsigned long nesting)
    : m_template(tmpl), m_stream(output.stream), m_sink(output.sink), m_map(map), m_data(data),
      m_nesting(nesting) {}

GXTemplateSect::GXTemplateSect(unsigned long tagIndex, unsigned long position,
                               const GXTemplateSect& parent)
    : m_template(parent.m_template), m_stream(parent.m_stream), m_sink(parent.m_sink),
      m_map(parent.m_map), m_data(parent.m_data), m_outputOn(parent.m_outputOn),
      m_tagIndex(tagIndex), m_position(position), m_nesting(parent.m_nesting + 1) {}

HRESULT GXTemplateSect::Generate(unsigned long* endIndex, unsigned long depth) {
  if (!endIndex) return GXE_POINTER;
  *endIndex = GX_TMPL_NOPOS;
  if (m_template.Source().empty()) return GXE_NOTAVAILABLE;
  if (m_tagIndex >= m_template.TagCount()) return GX_OK;
  const GXTemplateTag& tag = m_template.Tag(m_tagIndex);
  if (!tag.Visible()) m_outputOn = false;
  return (this->*HandlerOf(tag.TypeCode()))(tag, endIndex, depth);
}

HRESULT GXTemplateSect::GenerateBODY(unsigned long* endIndex, unsigned long depth) {
  if (!endIndex) return GXE_POINTER;
  *endIndex = GX_TMPL_NOPOS;
  if (m_template.Source().empty()) return GXE_NOTAVAILABLE;
  unsigned long i = m_tagIndex == GX_TMPL_NOPOS ? 0 : m_tagIndex + 1;
  unsigned long pos = m_position;
  const unsigned long count = m_template.TagCount();
  HRESULT r = GX_OK;
  const bool direct = m_stream == m_sink && m_outputOn;
  while (i < count) {
    if (direct) WriteRun(i, pos);
    if (Stopped(&r)) return r;
    if (i >= count) break;
    const GXTagEntry& tag = m_template.Entry(i);
    Out(pos, tag.start);
    if (tag.isEnd) {
      *endIndex = i;
      return GX_OK;
    }
    // Every open tag costs stack: unclosed tags in a malformed template must
    // end in a code, not in a stack overflow.
    if (m_nesting >= GX_TMPL_NESTING_MAX) return GXE_TMPL_TOODEEP;
    if (!m_sink->Spend()) return m_sink->Status();
    if (tag.plainCell) {
      pos = WritePlainCell(tag, m_template.Entry(i + 1));
      i += 2;
      continue;
    }
    GXTemplateSect child(i, tag.end, *this);
    unsigned long childEnd = GX_TMPL_NOPOS;
    r = child.Generate(&childEnd, depth);
    if (GXFailed(r)) return r;
    if (childEnd == GX_TMPL_NOPOS) {
      *endIndex = i;
      Out(tag.end, m_template.Source().size());
      return GX_OK;
    }
    pos = m_template.GetTagPosEnd(childEnd);
    i = childEnd + 1;
  }
  *endIndex = i;
  Out(pos, m_template.Source().size());
  return Stopped(&r) ? r : GX_OK;
}

// Most tags of a page are plain cells (GXTagEntry): they are written here
// directly, with the result a frame of their own would give.
unsigned long GXTemplateSect::WritePlainCell(const GXTagEntry& tag, const GXTagEntry& end) {
  GXPtr<IGXBuffer> value = DerefName(tag.id);
  if (value) {
    Out(value.get());
  } else {
    Out(tag.end, end.start);
  }
  return end.end;
}

// The bulk of a page, text and plain cells written to the sink itself while
// output is on, without the checks that filters and suppressed output need.
// Stops at the first other tag.
void GXTemplateSect::WriteRun(unsigned long& i, unsigned long& pos) {
  if (m_nesting >= GX_TMPL_NESTING_MAX) return;
  // Locals, as every call below may change what members hold for all the
  // compiler knows.
  const char* const source = m_template.Source().data();
  const GXTagEntry* const entries = m_template.Entries();
  const unsigned long count = m_template.TagCount();
  GXTS_Stream& sink = *m_sink;
  IGXTemplateMap* const map = m_map;
  IGXTemplateData* const data = m_data;
  unsigned long at = i;
  unsigned long from = pos;
  for (; at < count; at += 2) {
    const GXTagEntry& tag = entries[at];
    if (from < tag.start) sink.Write(source + from, tag.start - from);
    from = tag.start;
    if (!tag.plainCell || !sink.Spend()) break;
    const GXTagEntry& end = entries[at + 1];
    GXPtr<IGXBuffer> value = ValueOf(tag.id, map, data);
    if (value) {
      sink.Write(value.get());
    } else {
      sink.Write(source + tag.end, end.start - tag.end);
    }
    from = end.end;
  }
  i = at;
  pos = from;
}

// A stream that refused output ends the generation with its code.
bool GXTemplateSect::Stopped(HRESULT* result) const {
  if (m_sink->Status() == GX_OK) return false;
  *result = m_sink->Status();
  return true;
}

HRESULT GXTemplateSect::BodyThrough(GXTemplateStream* stream, unsigned long* endIndex,
                                    unsigned long depth) {
  GXTemplateStream* const own = m_stream;
  m_stream = stream;
  const HRESULT r = GenerateBODY(endIndex, depth);
  m_stream = own;
  return r;
}

const char* GXTemplateSect::GetName(const GXTemplateTag& tag) { return Resolve(tag.Id(), m_name); }

const char* GXTemplateSect::GetValue(const GXTemplateTag& tag) { return Resolve(tag.Value(), m_value); }

const char* GXTemplateSect::Resolve(const std::string& attribute, std::optional<std::string>& resolved) {
  if (attribute.empty()) return nullptr;
  if (resolved) return resolved->c_str();
  if (attribute[0] == '$' && m_map) {
    GXPtr<IGXBuffer> text;
    m_map->Get(attribute.c_str(), nullptr, nullptr, text.put());
    if (text && text->GetAddress()) {
      resolved.emplace(gx::tmpl::BufferText(text.get()));
      return resolved->c_str();
    }
  }
  return attribute.c_str();
}

void GXTemplateSect::NotifyData(unsigned long kind, const char* name) {
  if (!m_data) return;
  GXPtr<IGXNotify> notify;
  if (m_data->QueryInterface(IID_IGXNotify, notify.put_void()) != GX_OK || !notify) return;
  m_sink->PassOn();
  notify->OnNotify(nullptr, kind, reinterpret_cast<unsigned long>(name), 0, 0);
}

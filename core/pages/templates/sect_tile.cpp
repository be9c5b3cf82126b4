// GXTemplateSect: the tile, which writes its body once per row of a group
// of the template data, at least min and at most max times.
#include "template_sect.h"

#include <algorithm>

HRESULT GXTemplateSect::GenerateTile(const GXTemplateTag& tag, unsigned long* endIndex,
                                     unsigned long depth) {
  const char* name = GetName(tag);
  if (!name) name = "";
  unsigned long count = 0;
  unsigned long bodyEnd = GX_TMPL_NOPOS;
  bool rows = false;
  if (m_data) {
    // Data that writes to the output (tile markup) must see the text before it written.
    m_sink->PassOn();
    m_data->SetHint(name, 0, tag.Max(), nullptr);
    char isEmpty = 1;
    rows = m_data->IsEmpty(name, &isEmpty) == GX_OK && isEmpty == 0;
  }
  while (rows) {
    if (!m_sink->Spend()) return m_sink->Status();
    const HRESULT r = GenerateBODY(&bodyEnd, depth);
    if (GXFailed(r)) {
      NotifyData(GX_TMPL_NOTIFY_ROWFAILED, name);
      return r;
    }
    if (++count >= tag.Max() && tag.Max() != GX_TMPL_NOPOS) {
      NotifyData(GX_TMPL_NOTIFY_MAXROWS, name);
      break;
    }
    m_sink->PassOn();
    if (m_data->MoveNext(name) != GX_OK) break;
  }
  // A min beyond the generation's bound is cut to it.
  const unsigned long min = std::min<unsigned long>(tag.Min(), m_sink->TileMinMax());
  if (!rows && min == 0) return TileWithoutRows(endIndex, depth);
  // Filler rows up to min: their cells find whatever the data still gives.
  for (; count < min; ++count) {
    if (!m_sink->Spend()) return m_sink->Status();
    const HRESULT r = GenerateBODY(&bodyEnd, depth);
    if (GXFailed(r)) return r;
  }
  *endIndex = bodyEnd;
  return GX_OK;
}

// One silent pass without map and data, only to find the tile's end tag.
HRESULT GXTemplateSect::TileWithoutRows(unsigned long* endIndex, unsigned long depth) {
  GXTemplateStream* const stream = m_stream;
  IGXTemplateMap* const map = m_map;
  IGXTemplateData* const data = m_data;
  const bool outputOn = m_outputOn;
  m_stream = nullptr;
  m_map = nullptr;
  m_data = nullptr;
  m_outputOn = false;
  const HRESULT r = GenerateBODY(endIndex, depth);
  m_stream = stream;
  m_map = map;
  m_data = data;
  m_outputOn = outputOn;
  return r;
}

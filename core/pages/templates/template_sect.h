// GXTemplateSect: the frame of one tag during generation. Generation is
// recursive over the tag table: a start tag's frame writes its tag's
// replacement and runs its body, which opens a child frame for every start
// tag in it, up to the matching end tag. Frames live on the caller's stack;
// all generation state is in them, none in the template.
#pragma once

#include <optional>
#include <string>

#include "gx/ptr.h"
#include "gx/template.h"
#include "gx_template.h"
#include "stream_sink.h"

class GXTemplateSect {
 public:
  // The root frame: the whole text is its body.
  GXTemplateSect(const GXTemplate& tmpl, const GXTemplateOutput& output, IGXTemplateMap* map,
                 IGXTemplateData* data, unsigned long nesting);
  // The frame of the start tag at tagIndex, whose body begins at position.
  GXTemplateSect(unsigned long tagIndex, unsigned long position, const GXTemplateSect& parent);

  // Writes the frame's tag and body. *endIndex: the index of the end tag that
  // closed the body (the tag count, or more, when none did).
  HRESULT Generate(unsigned long* endIndex, unsigned long depth);
  // Writes the body: text and child frames up to the first end tag at this level.
  HRESULT GenerateBODY(unsigned long* endIndex, unsigned long depth);

 private:
  using KindHandler = HRESULT (GXTemplateSect::*)(const GXTemplateTag&, unsigned long*, unsigned long);
  // What a tag of the type code does; every type code has one.
  static KindHandler HandlerOf(int32_t typeCode);

  HRESULT GenerateOther(const GXTemplateTag& tag, unsigned long* endIndex, unsigned long depth);
  HRESULT GenerateCell(const GXTemplateTag& tag, unsigned long* endIndex, unsigned long depth);
  HRESULT GenerateTile(const GXTemplateTag& tag, unsigned long* endIndex, unsigned long depth);
  HRESULT GenerateReplace(const GXTemplateTag& tag, unsigned long* endIndex, unsigned long depth);
  HRESULT GenerateInclude(const GXTemplateTag& tag, unsigned long* endIndex, unsigned long depth);
  HRESULT GenerateBlock(const GXTemplateTag& tag, unsigned long* endIndex, unsigned long depth);

  // The value replaces the tag and the body runs without output; without a
  // value the body is the default text.
  HRESULT ValueOrBody(IGXBuffer* value, unsigned long* endIndex, unsigned long depth);
  // Runs the body writing to `stream` instead of the frame's stream.
  HRESULT BodyThrough(GXTemplateStream* stream, unsigned long* endIndex, unsigned long depth);
  // The tile's passes when its group gave no rows.
  HRESULT TileWithoutRows(unsigned long* endIndex, unsigned long depth);
  // The index after the end tag that matches the frame's start tag, without evaluating.
  unsigned long SkipBody() const;
  bool Stopped(HRESULT* result) const;
  // Writes a plain cell and its end tag; the position after the end tag.
  unsigned long WritePlainCell(const GXTagEntry& tag, const GXTagEntry& end);
  // Writes text and plain cells from tag i on; i and pos end at the first
  // other tag, with the text before it written.
  void WriteRun(unsigned long& i, unsigned long& pos);

  // Output, only while the frame has a stream and its output is on. Inline:
  // they run for every piece of every page. Writing to the sink itself needs
  // no virtual call.
  void Out(unsigned long from, unsigned long to) {
    const std::string_view source = m_template.Source();
    if (to > source.size()) to = source.size();
    if (from < to) Out(source.substr(from, to - from));
  }
  void Out(std::string_view text) {
    if (!m_stream || !m_outputOn) return;
    if (m_stream == m_sink) {
      m_sink->Write(text.data(), text.size());
    } else {
      m_stream->Write(text.data(), text.size());
    }
  }
  void Out(IGXBuffer* buffer) {
    if (!m_stream || !m_outputOn || !buffer) return;
    if (m_stream == m_sink) {
      m_sink->Write(buffer);
    } else {
      m_stream->Write(buffer);
    }
  }

  // Name resolution: a tag's id (or value attribute) is the name, unless it
  // begins with '$' and the map gives a text for it, which is then the name.
  // Null when the tag has none.
  const char* GetName(const GXTemplateTag& tag);
  const char* GetValue(const GXTemplateTag& tag);
  const char* Resolve(const std::string& attribute, std::optional<std::string>& resolved);
  // The value of a name: from the map (which is given the data), else from
  // the data. None for no name.
  static GXPtr<IGXBuffer> ValueOf(const char* name, IGXTemplateMap* map, IGXTemplateData* data) {
    GXPtr<IGXBuffer> value;
    if (!name || !*name) return value;
    if (map) map->Get(name, data, nullptr, value.put());
    if (!value && data) data->GetValue(name, value.put());
    return value;
  }
  GXPtr<IGXBuffer> DerefName(const char* name) { return ValueOf(name, m_map, m_data); }
  // Tells the data's IGXNotify, if it answers one.
  void NotifyData(unsigned long kind, const char* name);

  const GXTemplate& m_template;
  GXTemplateStream* m_stream;
  GXTS_Stream* m_sink;  // never null
  IGXTemplateMap* m_map;    // held by the generation's caller
  IGXTemplateData* m_data;  // held by the generation's caller
  bool m_outputOn = true;
  unsigned long m_tagIndex = GX_TMPL_NOPOS;
  unsigned long m_position = 0;
  unsigned long m_nesting;
  std::optional<std::string> m_name;   // a '$' id resolved through the map
  std::optional<std::string> m_value;  // a '$' value attribute resolved through the map
};

// GXTemplateSect: what each kind of tag does with its name and its body.
// The tile is in sect_tile.cpp.
#include <iterator>
#include <string>

#include "replace_filter.h"
#include "template_sect.h"

GXTemplateSect::KindHandler GXTemplateSect::HandlerOf(int32_t typeCode) {
  static constexpr KindHandler kHandlers[] = {
      &GXTemplateSect::GenerateOther,   &GXTemplateSect::GenerateCell,
      &GXTemplateSect::GenerateTile,    &GXTemplateSect::GenerateReplace,
      &GXTemplateSect::GenerateInclude, &GXTemplateSect::GenerateBlock,
  };
  static_assert(std::size(kHandlers) == GX_TMPL_TAG_BLOCK + 1, "one handler per type code");
  return typeCode > 0 && typeCode <= GX_TMPL_TAG_BLOCK ? kHandlers[typeCode] : kHandlers[0];
}

HRESULT GXTemplateSect::ValueOrBody(IGXBuffer* value, unsigned long* endIndex, unsigned long depth) {
  if (!value) return GenerateBODY(endIndex, depth);
  Out(value);
  // Nested tags are still evaluated (a tile inside still moves its rows).
  return BodyThrough(nullptr, endIndex, depth);
}

HRESULT GXTemplateSect::GenerateCell(const GXTemplateTag& tag, unsigned long* endIndex,
                                     unsigned long depth) {
  GXPtr<IGXBuffer> value = DerefName(GetName(tag));
  return ValueOrBody(value.get(), endIndex, depth);
}

// A tag of a type the generator does not know is looked up as "type:attributes".
HRESULT GXTemplateSect::GenerateOther(const GXTemplateTag& tag, unsigned long* endIndex,
                                      unsigned long depth) {
  const std::string key = tag.Type() + ':' + tag.Attributes();
  GXPtr<IGXBuffer> value = DerefName(key.c_str());
  return ValueOrBody(value.get(), endIndex, depth);
}

HRESULT GXTemplateSect::GenerateReplace(const GXTemplateTag& tag, unsigned long* endIndex,
                                        unsigned long depth) {
  GXPtr<IGXBuffer> value = DerefName(GetName(tag));
  if (!value && tag.Default().empty()) return GenerateBODY(endIndex, depth);
  const char* search = GetValue(tag);
  GXTS_Replace filter(m_stream, search ? search : "",
                      value ? gx::tmpl::BufferText(value.get()) : std::string_view(tag.Default()));
  return BodyThrough(&filter, endIndex, depth);
}

// The included template is written in place of the body; the body is the
// fallback when there is no owner to load it, or loading or generating fails
// (nested too deep included).
HRESULT GXTemplateSect::GenerateInclude(const GXTemplateTag& tag, unsigned long* endIndex,
                                        unsigned long depth) {
  const char* name = GetName(tag);
  GXPtr<IGXBuffer> value = DerefName(name);
  const bool fromValue = value && !gx::tmpl::BufferText(value.get()).empty();
  // A '$' name that the map resolved is data as much as a looked-up value:
  // only a name written literally in the template keeps the full search.
  const bool fromData = fromValue || m_name.has_value();
  const std::string path(fromValue ? gx::tmpl::BufferText(value.get()) : std::string_view(name ? name : ""));
  GXTemplateOwner* owner = m_template.Owner();
  bool included = false;
  if (!path.empty() && owner) {
    GXPtr<IGXTemplate> loaded;
    if (owner->LoadIncluded(path.c_str(), m_template.Charset().c_str(), fromData, loaded.put()) == GX_OK) {
      if (const GXTemplate* other = GXTemplate::From(loaded.get()))
        included = other->Generate({m_stream, m_sink}, m_map, m_data, depth + 1, m_nesting) == GX_OK;
    }
  }
  return included ? BodyThrough(nullptr, endIndex, depth) : GenerateBODY(endIndex, depth);
}

HRESULT GXTemplateSect::GenerateBlock(const GXTemplateTag& tag, unsigned long* endIndex,
                                      unsigned long depth) {
  GXPtr<IGXBuffer> value = DerefName(GetName(tag));
  if (!value) return GenerateBODY(endIndex, depth);
  Out(value.get());
  *endIndex = SkipBody();
  return GX_OK;
}

unsigned long GXTemplateSect::SkipBody() const {
  const unsigned long count = m_template.TagCount();
  unsigned long open = 1;
  for (unsigned long i = m_tagIndex + 1; i < count; ++i) {
    if (!m_template.Entry(i).isEnd) {
      ++open;
    } else if (--open == 0) {
      return i;
    }
  }
  return count;
}

// Parsed templates (IGXTemplate) and their tags (IGXTemplateTag), and the
// creator that libtemplates exports for libraries linking against it.
//
// A template is a text with tags in it: start tags, end tags and short cells,
// opened by '<', '%' or '*' followed by the tag prefix ("gx" unless changed):
//
//     <gx type=cell id=user>guest</gx>      %gx type=tile id=rows% ... %/gx%
//     <gx!name!Guest>                        <gxx ...> stays in the text as <gx  ...>
//
// Generation writes the text to a stream with every tag replaced by what the
// template data and map give for the name it carries (cell, tile, replace,
// include, block; see the tag kinds below).
#pragma once

#include <cstdint>

#include "gx/nls.h"
#include "gx/order.h"
#include "gx/results.h"
#include "gx/stream.h"
#include "gx/template_data.h"
#include "gx/types.h"
#include "gx/unknown.h"

// Result codes. GXE_POINTER, GXE_NOINTERFACE and GXE_NOTAVAILABLE of the plain
// set are used as well.
constexpr HRESULT GXE_TMPL_INVALID = 0x80240006;  // a refused buffer, a prefix longer than GX_TMPL_PREFIX_MAX
constexpr HRESULT GXE_TMPL_TOODEEP = 0x8015000A;  // includes or tags nested beyond their limits
constexpr HRESULT GXE_TMPL_TOOMUCHWORK = 0x8015000C;  // one generation passed its work budget

// Load flags of LoadFromBuffer: 1, do not collect a tag's attribute text;
// 2, a tag closes only at a delimiter with the prefix directly before it
// ("<gx ... gx>"), so that its attributes may hold the delimiter.
constexpr unsigned long GX_TMPL_LOAD_NOATTRTEXT = 1;
constexpr unsigned long GX_TMPL_LOAD_PREFIXCLOSE = 2;

// The kinds of tag (IGXTemplateTag's type code), by the value of their type attribute.
enum : int32_t {
  GX_TMPL_TAG_OTHER = 0,    // unrecognised type: "type:attributes" is looked up as a name
  GX_TMPL_TAG_CELL = 1,     // the name's value replaces the tag and its body (the default text)
  GX_TMPL_TAG_TILE = 2,     // the body once per row of the named group, between min and max times
  GX_TMPL_TAG_REPLACE = 3,  // the body with the value attribute's text replaced by the name's value
  GX_TMPL_TAG_INCLUDE = 4,  // the named template in place of the body
  GX_TMPL_TAG_BLOCK = 5,    // the name's value replaces the tag and its body, which is not evaluated
};

// Notification kinds a tile sends to its data's IGXNotify:
// OnNotify(null, kind, (unsigned long) tile name, 0, 0).
constexpr unsigned long GX_TMPL_NOTIFY_ROWFAILED = 0x50001;  // generating a row failed
constexpr unsigned long GX_TMPL_NOTIFY_MAXROWS = 0x50002;    // the tile stopped at its max

// Limits: characters of a tag prefix; templates generated inside one
// another, the top one included; start tags open inside one another, over
// all included templates (each costs stack, so a template with thousands of
// unclosed tags ends in GXE_TMPL_TOODEEP instead of a crash).
constexpr unsigned long GX_TMPL_PREFIX_MAX = 35;
constexpr unsigned long GX_TMPL_INCLUDE_DEPTH_MAX = 20;
constexpr unsigned long GX_TMPL_NESTING_MAX = 1000;
constexpr unsigned long GX_TMPL_NOPOS = 0xFFFFFFFF;  // no tag, no position

// What one generation may cost, so that no template (a tile with a huge
// min, a template that includes itself on every level) pins a thread: a
// tile's min is cut to tileMinMax; tags evaluated (tile rows included) and
// bytes written to the stream, over all included templates, end the
// generation with GXE_TMPL_TOOMUCHWORK beyond their budgets. The template
// module reads them from its settings; other templates use these defaults.
struct GXTemplateLimits {
  uint32_t tileMinMax = 10000;
  uint64_t tagEvaluations = 10000000;
  uint64_t outputBytes = 256ull << 20;
};

// One start or end tag of a parsed template.
struct IGXTemplateTag : IGXObject {
  // Offset in the template's source of the opening delimiter, and just past
  // the closing one.
  virtual HRESULT GetTagPositionStart(unsigned long* position) = 0;
  virtual HRESULT GetTagPositionEnd(unsigned long* position) = 0;
  // *isEnd becomes 1 for an end tag, else 0.
  virtual HRESULT IsEndTag(char* isEnd) = 0;
  // The type attribute as written, the id attribute, and the collected text of
  // the other attributes (key="value" entries separated by ';'). Copied cut to
  // the buffer and always terminated within size; GXE_POINTER for a null
  // buffer, GXE_NOTAVAILABLE when the tag has no such text.
  virtual HRESULT GetTagType(char* out, unsigned long size) = 0;
  virtual HRESULT GetTagID(char* out, unsigned long size) = 0;
  virtual HRESULT GetTagAttributes(char* out, unsigned long size) = 0;

 protected:
  ~IGXTemplateTag() = default;
};

struct IGXTemplate : IGXObject {
  // Writes the template to the stream. *order is always set to null
  // (generation is synchronous) and flags are not read. GXE_POINTER for a null
  // order or stream; GXE_NOTAVAILABLE for a template without text;
  // GXE_TMPL_TOODEEP for tags nested beyond GX_TMPL_NESTING_MAX;
  // GXE_OUTOFMEMORY; the stream's own code when it refused the output (what
  // follows is not generated). The output written before a failure stays
  // written. Output reaches the stream in pieces of up to 4 KB, and whatever
  // is held is passed on before the data is asked to move through rows, so
  // data that writes to the same stream stays in order with the page.
  virtual HRESULT Generate(unsigned long flags, IGXStream* stream, IGXTemplateMap* map,
                           IGXTemplateData* data, IGXOrder** order) = 0;
  // Reads and parses a template file (done by the template module's templates).
  virtual HRESULT Load(const char* path, const char* charset, IGXNLSEnvironment* environment) = 0;
  // Parses length bytes of text. The template takes the buffer over whatever
  // the result: it must come from new uint8_t[] (or new char[]) with room for
  // length + 1 bytes, as a terminator is written at buffer[length], and it is
  // freed with the template. A null buffer, a length of 0 or one beyond 32 bits
  // gives GXE_TMPL_INVALID. Carriage returns before line feeds are dropped;
  // the text ends at its first zero byte. A tag without its closing delimiter
  // ends the tag table quietly. A second load replaces the first.
  virtual HRESULT LoadFromBuffer(unsigned long flags, unsigned char* buffer, unsigned long length) = 0;
  // The prefix for the next load. GXE_NOTAVAILABLE for null, GXE_TMPL_INVALID
  // for more than GX_TMPL_PREFIX_MAX characters (the prefix then stays).
  virtual HRESULT SetTagPrefix(const char* prefix) = 0;
  // Copied cut to the buffer, always terminated within size.
  virtual HRESULT GetTagPrefix(char* out, unsigned long size) = 0;
  // The first min(size, length) characters of the source (after line-end
  // normalisation and escapes); a terminator only when room is left.
  // GXE_NOTAVAILABLE when the template has no text. The first argument is not read.
  virtual HRESULT GetTemplateSource(unsigned long reserved, char* out, unsigned long size) = 0;
  virtual HRESULT GetTemplateSourceLength(unsigned long reserved, unsigned long* length) = 0;
  // The tag at index in text order, with a reference; GXE_POINTER also for an
  // index at or beyond the count.
  virtual HRESULT GetTemplateTag(unsigned long index, IGXTemplateTag** out) = 0;
  virtual HRESULT GetTemplateTagCount(unsigned long* count) = 0;

 protected:
  ~IGXTemplate() = default;
};

// A new empty template with the prefix "gx", no module (its include tags
// always write their bodies, and it logs nothing) and one reference for the
// caller; null when memory runs out. Exported by libtemplates.
extern "C" IGXTemplate* GXCreateTemplate();

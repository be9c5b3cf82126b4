/*
 * Turns page output into a tree of nodes and answers lookups on it by name and record.
 * ProcessResult on the root runs the bytes through a template parser, keeps parser and text in one
 * shared GXTileSource, and lets BuildTree recurse over the flat tag list. Nodes store tag indexes,
 * not text, so GetName and GetBody go back to the shared source when asked. A GXTile also keeps a
 * record position that decides which children GetTileChild and GetTileValue find, so a caller
 * moves to a record first and reads afterwards.
 */
#include "tile_node.h"

#include <cctype>
#include <cstring>
#include <new>

#include "gx/context_functions.h"
#include "gx/iids.h"
#include "gx/template_module.h"

namespace {
constexpr HRESULT kNotAvailable = GXE_NOTAVAILABLE;
constexpr HRESULT kNoInterface = GXE_NOINTERFACE;
constexpr size_t kNameMax = 255;

GXPtr<IGXTemplateTag> TagAt(IGXTemplate* tmpl, unsigned long index) {
  GXPtr<IGXTemplateTag> tag;
  if (tmpl->GetTemplateTag(index, tag.put()) != GX_OK) tag.reset();
  return tag;
}

// A template from the registered template module, else one of libtemplates' own.
HRESULT NewTemplate(IGXContext* context, GXPtr<IGXTemplate>* out) {
  HRESULT hr = kNotAvailable;
  if (context) {
    GXPtr<IGXModuleTemplate> module;
    hr = GXContextGetObject(context, GX_TEMPLATE_MODULE_NAME, IID_IGXModuleTemplate, module.put_void());
    // The result of CreateTemplate is not looked at: a still empty *out leads to the fallback, and
    // hr keeps the lookup's error in case that fails too.
    if (hr == GX_OK && module) module->CreateTemplate(0, out->put());
  }
  if (!*out) *out = GXPtr<IGXTemplate>::Adopt(GXCreateTemplate());
  return *out ? GX_OK : (hr != GX_OK ? hr : kNotAvailable);
}
}  // namespace

HRESULT GXTileBase::QueryInterface(const GUID& iid, void** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  // Only tiles hand out IGXTile. GetTileChild relies on this: for a cell it ends in
  // GXE_NOINTERFACE, and the cell's text is read with GetTileValue.
  const bool tile = std::strcmp(Type(), "gdtile") == 0;
  if (iid == IID_IUnknown || iid == IID_IGXObject || (iid == IID_IGXTile && tile)) {
    *out = static_cast<IGXTile*>(this);
    AddRef();
    return GX_OK;
  }
  return kNoInterface;
}

unsigned long GXTileBase::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXTileBase::GetTileChild(const char* name, IGXTile** out) {
  if (!out || !name) return GXE_POINTER;
  *out = nullptr;
  GXTileBase* child = GetChild(name);
  if (!child) return kNotAvailable;
  return child->QueryInterface(IID_IGXTile, reinterpret_cast<void**>(out));
}

HRESULT GXTileBase::GetTileValue(const char* name, char* buffer, unsigned long size) {
  if (!buffer || size == 0) return GXE_POINTER;
  // Cleared before the name is checked, so a failed lookup leaves an empty string.
  buffer[0] = '\0';
  if (!name) return GXE_POINTER;
  GXTileBase* child = GetChild(name);
  if (!child) return kNotAvailable;
  child->GetBody(buffer, size);
  return GX_OK;
}

HRESULT GXTileBase::MoveTileNextRecord() { return kNotAvailable; }
HRESULT GXTileBase::MoveTileToRecord(unsigned long) { return kNotAvailable; }

const std::string& GXTileBase::GetName() {
  if (m_named) return m_name;
  // Set before the lookup, so a tag without a readable ID is asked once and keeps the empty name.
  m_named = true;
  if (!m_source || m_startIndex == kNone) return m_name;
  if (GXPtr<IGXTemplateTag> tag = TagAt(m_source->tmpl.get(), m_startIndex)) {
    char id[kNameMax + 1] = {};
    if (tag->GetTagID(id, sizeof id) == GX_OK) m_name = id;
  }
  return m_name;
}

void GXTileBase::GetBody(char* buffer, unsigned long size) const {
  buffer[0] = '\0';
  if (!m_source) return;
  const std::string& text = m_source->text;
  // A missing tag counts as the end of the text: without a start tag the body is empty, without an
  // end tag it runs to the end.
  auto position = [&](unsigned long index, bool end) -> size_t {
    GXPtr<IGXTemplateTag> tag = index == kNone ? GXPtr<IGXTemplateTag>() : TagAt(m_source->tmpl.get(), index);
    if (!tag) return text.size();
    unsigned long at = 0;
    end ? tag->GetTagPositionEnd(&at) : tag->GetTagPositionStart(&at);
    return at;
  };
  const size_t from = position(m_startIndex, true);
  const size_t to = std::min(position(m_endIndex, false), text.size());
  if (from >= text.size() || to < from) return;
  // One byte is kept for the terminator: a body from 20 to 30 read into 8 bytes gives 7 characters
  // and the zero.
  const size_t n = std::min<size_t>(to - from, size - 1);
  std::memcpy(buffer, text.data() + from, n);
  buffer[n] = '\0';
}

unsigned long GXTileBase::TagCount() const {
  unsigned long count = 0;
  if (!m_source || m_source->tmpl->GetTemplateTagCount(&count) != GX_OK) return 0;
  return count;
}

// The tag's text after its opening delimiter and a '/' begins with the type
// name, not followed by a letter: "gdtile" is not "gdtilerec".
bool GXTileBase::EqualsTagType(const char* typeName, unsigned long index) const {
  GXPtr<IGXTemplateTag> tag = TagAt(m_source->tmpl.get(), index);
  if (!tag) return false;
  unsigned long start = 0, end = 0;
  tag->GetTagPositionStart(&start);
  tag->GetTagPositionEnd(&end);
  const std::string& text = m_source->text;
  if (end > text.size()) end = text.size();
  // Skips the one-character delimiter: for an end tag starting at 10, the '/' is at 11 and the
  // name is compared from 12. The comparison is case-sensitive.
  size_t at = start + 1;
  if (at < end && text[at] == '/') ++at;
  const size_t n = std::strlen(typeName);
  if (at + n > end || text.compare(at, n, typeName) != 0) return false;
  return at + n >= text.size() || !std::isalpha(static_cast<unsigned char>(text[at + n]));
}

unsigned long GXTileBase::BuildTree(unsigned long startIndex, unsigned long levelsLeft, bool* tooDeep) {
  if (!m_source) return 0;
  const unsigned long count = TagCount();
  // The root passes kNone because it has no start tag, and begins at tag 0.
  unsigned long i = startIndex == kNone ? 0 : startIndex + 1;
  m_startIndex = startIndex;
  while (i < count) {
    GXPtr<IGXTemplateTag> tag = TagAt(m_source->tmpl.get(), i);
    char isEnd = 0;
    if (!tag || tag->IsEndTag(&isEnd) != GX_OK) {
      ++i;
      continue;
    }
    if (isEnd) {
      m_endIndex = i;
      // An end tag of another type is not consumed but left to the parent. With gdtile at 0,
      // gdcell at 1 and the tile's end tag at 2, the unclosed cell ends at 2 and returns 2; the
      // tile then matches tag 2 and returns 3.
      return EqualsTagType(Type(), i) ? i + 1 : i;
    }
    GXTileBase* child = nullptr;
    const bool node = EqualsTagType("gdtile", i) || EqualsTagType("gdcell", i);
    // Tested before the recursion, so levelsLeft - 1 below cannot wrap. With a limit of 2, the
    // root's child gets 1, the grandchild 0, and a node inside that one sets *tooDeep.
    if (node && levelsLeft == 0) {
      *tooDeep = true;
      return count;
    }
    if (EqualsTagType("gdtile", i)) child = new (std::nothrow) GXTile(m_source);
    else if (EqualsTagType("gdcell", i)) child = new (std::nothrow) GXCell(m_source);
    if (!child) {
      i = BuildTreeHelper(i);  // other tags, and a node memory could not be had for
      continue;
    }
    m_children.push_back(GXPtr<GXTileBase>::Adopt(child));
    const unsigned long next = child->BuildTree(i, levelsLeft - 1, tooDeep);
    if (*tooDeep) return count;
    i = next > i ? next : i + 1;  // always forward, whatever the child saw
  }
  m_endIndex = i;
  return i;
}

unsigned long GXTileBase::BuildTreeHelper(unsigned long index) { return index + 1; }

GXTileBase* GXTileBase::GetChild(const char* name) {
  for (const GXPtr<GXTileBase>& child : m_children)
    if (child->GetName() == name) return child.get();
  return nullptr;
}

HRESULT GXTile::ProcessResult(IGXContext* context, const unsigned char* data, unsigned long length,
                              unsigned long nestingMax) {
  // Once this has passed, output that parses to nothing still succeeds: m_source stays null and
  // lookups find no child.
  if (!data || length == 0) return kNotAvailable;
  auto source = std::make_shared<GXTileSource>();
  if (HRESULT hr = NewTemplate(context, &source->tmpl); hr != GX_OK) return hr;
  if (HRESULT hr = source->tmpl->SetTagPrefix("gd"); hr != GX_OK) return hr;
  // The parser takes over the block it is given: it gets a copy of its own.
  auto* copy = new (std::nothrow) unsigned char[length + 1];
  if (!copy) return GXE_OUTOFMEMORY;
  std::memcpy(copy, data, length);
  if (HRESULT hr = source->tmpl->LoadFromBuffer(GX_TMPL_LOAD_NOATTRTEXT, copy, length); hr != GX_OK) return hr;
  unsigned long prepared = 0;
  source->tmpl->GetTemplateSourceLength(0, &prepared);
  if (prepared == 0) return GX_OK;
  // The text comes back from the parser, not from `data`, because the tag positions are used as
  // offsets into it.
  source->text.resize(prepared);
  source->tmpl->GetTemplateSource(0, source->text.data(), prepared);
  // Must precede BuildTree, which does nothing without a source and hands this one to each child
  // it makes.
  m_source = std::move(source);
  bool tooDeep = false;
  BuildTree(kNone, nestingMax, &tooDeep);
  if (tooDeep) {
    m_children.clear();
    return GXE_TMPL_TOODEEP;
  }
  m_startIndex = kNone;
  m_endIndex = TagCount();
  return GX_OK;
}

unsigned long GXTile::BuildTreeHelper(unsigned long index) {
  // Markers go into the same list as tiles and cells, in tag order, so a marker's place separates
  // the children of one record from those of the next.
  if (EqualsTagType("gdtilerec", index)) {
    if (auto* marker = new (std::nothrow) GXTileRec(m_source, index))
      m_children.push_back(GXPtr<GXTileBase>::Adopt(marker));
  }
  return index + 1;
}

HRESULT GXTile::MoveTileNextRecord() {
  // With the children cell, marker, cell, marker, the first call stops at index 1 and the second
  // at 3. A third fails and changes nothing, so the last record stays readable.
  for (size_t i = m_currentMarker == kNone ? 0 : m_currentMarker + 1; i < m_children.size(); ++i) {
    if (std::strcmp(m_children[i]->Type(), "gdtilerec") == 0) {
      m_currentMarker = i;
      ++m_recordNumber;
      return GX_OK;
    }
  }
  return kNotAvailable;
}

HRESULT GXTile::MoveTileToRecord(unsigned long record) {
  if (record == 0) return GXE_POINTER;
  // Markers are only walked forwards, so going back restarts from the front. The walk stops with
  // record - 1 markers passed: for record 3 it passes two, and the next MoveTileNextRecord reaches
  // the third.
  if (m_recordNumber > record - 1) {
    m_recordNumber = 0;
    m_currentMarker = kNone;
  }
  while (m_recordNumber < record - 1)
    if (HRESULT hr = MoveTileNextRecord(); hr != GX_OK) return hr;
  return GX_OK;
}

// Only the children of the current record count.
GXTileBase* GXTile::GetChild(const char* name) {
  // Before the first move, this searches the children ahead of the first marker.
  for (size_t i = m_currentMarker == kNone ? 0 : m_currentMarker + 1; i < m_children.size(); ++i) {
    GXTileBase* child = m_children[i].get();
    if (std::strcmp(child->Type(), "gdtilerec") == 0) return nullptr;
    if (child->GetName() == name) return child;
  }
  return nullptr;
}

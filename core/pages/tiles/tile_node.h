// The nodes of a tile tree: GXTileBase and its kinds GXTile ("gdtile"),
// GXTileRec ("gdtilerec", a record marker) and GXCell ("gdcell"). Every node
// spans a start and an end tag of the parsed output; all share the parsed
// template and its text.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gx/basic.h"
#include "gx/context.h"
#include "gx/ptr.h"
#include "gx/setting_rows.h"
#include "gx/template.h"
#include "gx/tile_reader.h"

// Tiles and cells the reader nests inside one another by default (the
// setting below changes it): each level costs stack while the tree is built
// and released.
inline constexpr unsigned long GX_TILE_NESTING_DEFAULT = 1000;
inline constexpr GXSettingRow kTileReaderSettings[] = {
    {.path = "TILEREADER",
     .name = "NestingMax",
     .defaultValue = GX_TILE_NESTING_DEFAULT,
     .min = 0,
     .max = 0xFFFFFFFFll,
     .effect = GXSettingEffect::EachUse,
     .description = "tiles and cells a tile evaluation's output may nest inside one another (deeper: refused with "
                    "0x8015000A)"},
};

struct GXTileSource {
  GXPtr<IGXTemplate> tmpl;
  std::string text;
};

class GXTileBase : public IGXTile {
 public:
  static constexpr unsigned long kNone = 0xFFFFFFFF;

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;
  HRESULT GetTileChild(const char* name, IGXTile** out) override;
  HRESULT GetTileValue(const char* name, char* buffer, unsigned long size) override;
  HRESULT MoveTileNextRecord() override;
  HRESULT MoveTileToRecord(unsigned long record) override;

  virtual const char* Type() const = 0;
  const std::string& GetName();
  void GetBody(char* buffer, unsigned long size) const;
  // Builds the children from the tag after `startIndex`; the index to go on
  // from. Tiles nested more than `levelsLeft` deep below this one set
  // *tooDeep and stop the build.
  unsigned long BuildTree(unsigned long startIndex, unsigned long levelsLeft, bool* tooDeep);

 protected:
  explicit GXTileBase(std::shared_ptr<const GXTileSource> source) : m_source(std::move(source)) {}
  virtual ~GXTileBase() = default;
  virtual unsigned long BuildTreeHelper(unsigned long index);
  virtual GXTileBase* GetChild(const char* name);
  bool EqualsTagType(const char* typeName, unsigned long index) const;
  unsigned long TagCount() const;

  GXBasic m_ref;
  std::shared_ptr<const GXTileSource> m_source;
  unsigned long m_startIndex = kNone;
  unsigned long m_endIndex = kNone;
  std::vector<GXPtr<GXTileBase>> m_children;
  std::string m_name;
  bool m_named = false;
};

class GXTile final : public GXTileBase {
 public:
  explicit GXTile(std::shared_ptr<const GXTileSource> source) : GXTileBase(std::move(source)) {}
  // The root: parses `length` bytes of output (copied) and builds the tree;
  // GXE_TMPL_TOODEEP for tiles and cells nested more than `nestingMax` deep.
  HRESULT ProcessResult(IGXContext* context, const unsigned char* data, unsigned long length,
                        unsigned long nestingMax = GX_TILE_NESTING_DEFAULT);
  HRESULT MoveTileNextRecord() override;
  HRESULT MoveTileToRecord(unsigned long record) override;
  const char* Type() const override { return "gdtile"; }

 private:
  unsigned long BuildTreeHelper(unsigned long index) override;
  GXTileBase* GetChild(const char* name) override;

  unsigned long m_recordNumber = 0;
  unsigned long m_currentMarker = kNone;  // index among the children of the current record's marker
};

class GXTileRec final : public GXTileBase {
 public:
  GXTileRec(std::shared_ptr<const GXTileSource> source, unsigned long index) : GXTileBase(std::move(source)) {
    m_startIndex = m_endIndex = index;
  }
  const char* Type() const override { return "gdtilerec"; }
};

class GXCell final : public GXTileBase {
 public:
  explicit GXCell(std::shared_ptr<const GXTileSource> source) : GXTileBase(std::move(source)) {}
  const char* Type() const override { return "gdcell"; }
};

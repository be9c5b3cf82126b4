// The tile-output reader (libtilereader): the output of a tile evaluation
// (IGXEvalTemplateTile) read back into a tree of tiles, their records and
// named cells.
//
//   IGXTile* page;  GXProcessOutputData(context, 0, data, length, &page);
//   IGXTile* rows;  page->GetTileChild("rows", &rows);
//   rows->MoveTileToRecord(2);  rows->GetTileValue("price", buffer, sizeof buffer);
#pragma once

#include "gx/context.h"
#include "gx/types.h"
#include "gx/unknown.h"
#include "gx/value.h"

struct IGXTile : IGXObject {
  // The tile of that name among the current record's children (a cell of
  // that name gives GXE_NOINTERFACE; none GXE_NOTAVAILABLE).
  virtual HRESULT GetTileChild(const char* name, IGXTile** out) = 0;
  // The text of the named cell (or tile) of the current record, cut to
  // size - 1 characters and terminated.
  virtual HRESULT GetTileValue(const char* name, char* buffer, unsigned long size) = 0;
  // Records count from 1; the tile starts on the first. GXE_NOTAVAILABLE when there
  // is no such record (the tile stays on the last one it reached).
  virtual HRESULT MoveTileNextRecord() = 0;
  virtual HRESULT MoveTileToRecord(unsigned long record) = 0;

 protected:
  ~IGXTile() = default;
};

// The tree of `length` bytes of tile output; the reader copies the bytes.
// The context (may be null) gives the template module that parses them.
extern "C" HRESULT GXProcessOutputData(IGXContext* context, unsigned long flags, const unsigned char* data,
                                       unsigned long length, IGXTile** out);
// The same for the bytes stored in the list under "gx_stream_data".
extern "C" HRESULT GXProcessOutput(IGXContext* context, unsigned long flags, IGXValList* list, IGXTile** out);

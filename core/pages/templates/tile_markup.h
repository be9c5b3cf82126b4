// Tile markup: the marks a tile evaluation writes around tiles, records and
// cells, so that the tile-output reader can parse the page back into a tree
// of tiles, records and cells (tags of the prefix "gd").
#pragma once

#include <string>

#include "gx/stream.h"

namespace gx::tmpl {

inline std::string TileOpen(const char* name) { return std::string("<gdtile id=\"") + name + "\">"; }
inline std::string TileClose(const char* name) { return std::string("</gdtile id=\"") + name + "\">"; }
inline std::string TileRecord(const char* name) { return std::string("<gdtilerec id=\"") + name + "\">"; }
inline std::string TileCell(const char* name, std::string_view value) {
  return std::string("<gdcell id=\"") + name + "\">" + std::string(value) + "</gdcell>";
}

// Writes a mark straight to the stream, past the generator's output state.
inline void SendMark(IGXStream* stream, const std::string& mark) {
  if (stream) stream->Send(0, mark.data(), mark.size());
}

}  // namespace gx::tmpl

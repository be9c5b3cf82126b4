// The exports of libtilereader.
#include <new>

#include "gx/gds.h"
#include "gx/tile_reader.h"
#include "tile_node.h"

namespace {
constexpr const char* kStreamData = "gx_stream_data";
}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT GXProcessOutputData(
    IGXContext* context, unsigned long, const unsigned char* data, unsigned long length, IGXTile** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  // Made without a source; ProcessResult supplies it. The smart pointer then owns the root, so an
  // error return frees it and *out stays null.
  auto* made = new (std::nothrow) GXTile(nullptr);
  if (!made) return GXE_NOTAVAILABLE;
  GXPtr<GXTile> root = GXPtr<GXTile>::Adopt(made);
  // Preset so that the limit has a value even if the lookup writes none.
  unsigned long nestingMax = GX_TILE_NESTING_DEFAULT;
  GXGDSCurrentGetLong(context, kTileReaderSettings[0].path, kTileReaderSettings[0].name, &nestingMax,
                      GX_TILE_NESTING_DEFAULT);
  if (HRESULT hr = root->ProcessResult(context, data, length, nestingMax); hr != GX_OK) return hr;
  *out = root.detach();
  return GX_OK;
}

extern "C" __attribute__((visibility("default"))) HRESULT GXProcessOutput(IGXContext* context, unsigned long flags,
                                                                          IGXValList* list, IGXTile** out) {
  if (!list || !out) return GXE_POINTER;
  *out = nullptr;
  const uint8_t* bytes = nullptr;
  unsigned long length = 0;
  // The tree is built from a copy of the bytes, so it does not point into the list's blob
  // afterwards. An empty blob ends in GXE_NOTAVAILABLE from ProcessResult.
  if (HRESULT hr = GXGetValListBLOB(list, kStreamData, &bytes, &length); hr != GX_OK) return hr;
  return GXProcessOutputData(context, flags, bytes, length, out);
}

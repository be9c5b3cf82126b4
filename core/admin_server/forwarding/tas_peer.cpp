#include "tas_peer.h"

namespace gx::tas {

GXTAS* FindTAS(uint32_t, uint32_t) { return nullptr; }

HRESULT LoadTASDB() { return GX_OK; }

HRESULT EnumTAS(GXTAS** peers, uint16_t* count, uint16_t) { return peers && count ? GX_OK : GXE_POINTER; }

}  // namespace gx::tas

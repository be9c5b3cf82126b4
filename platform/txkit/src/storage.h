// What the kit's parts ask of its storage: the restart files' kit id and
// start count (tran_Init), I/O on logical volumes (the log), and the test
// hooks of txkit/test.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "txkit/status.h"
#include "txkit/vol.h"

namespace txkit {

// Restart files (restart_files.cpp). False when restart_Initialize has not
// run. The kit id was made at the cold start; the start count is the last
// one written (0 on a cold start).
bool RestartKitState(uint8_t id[8], uint32_t* startCount);
// Writes the next start count.
encina_status_t RestartWriteStartCount(uint32_t startCount);

// Logical volumes as bytes (volumes.cpp).
encina_status_t VolumeBytes(vol_id_t logical, uint64_t* bytes);
encina_status_t VolumeRead(vol_id_t logical, uint64_t offset, void* data, size_t size);
encina_status_t VolumeWrite(vol_id_t logical, uint64_t offset, const void* data, size_t size);
encina_status_t VolumeSync(vol_id_t logical);
// Marks a logical volume as holding a log (log_InitVol).
encina_status_t VolumeMarkLog(vol_id_t logical);
bool VolumeIsLog(vol_id_t logical);

// Test hooks (test_control.cpp): an errno for a write to a disk's page, or 0.
int TestWriteFault(const char* disk, unsigned page);
void TestCountSync();
// Stops the process at a named point when a test asked for it.
void CrashPoint(const char* point);

// Forgets the storage state of this process (test_control.cpp calls them).
void ForgetRestart();
void ForgetVolumes();
void ForgetLogs();

}  // namespace txkit

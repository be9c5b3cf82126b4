/* The kit's volume service. Disks are regular files (a missing one is made
 * with 64 MiB), marked by a label page once initialised. A physical volume
 * is a list of regions {disk, first page, pages} of initialised disks; a
 * logical volume is one or more physical volumes that mirror each other:
 * every write goes to each mirror that is in use, reads come from the
 * first. A mirror whose write fails is marked failed and the failure
 * handler is told; with no mirror left a write fails. The catalogue of
 * disks and volumes goes to the write function given to vol_Init on every
 * change and comes back to vol_Init at the next start. Pages are 4 KiB and
 * counted without the label page. */
#ifndef TXKIT_VOL_H
#define TXKIT_VOL_H

#include "txkit/status.h"

#ifdef __cplusplus
extern "C" {
#endif

#define VOL_PAGE_SIZE 4096u
#define VOL_NEW_DISK_BYTES (64u << 20)
#define VOL_MAX_NAME 255u   /* bytes of a disk or volume name */
#define VOL_MAX_REGIONS 64u /* regions of a physical volume */
#define VOL_MAX_VOLUMES 64u /* physical or logical volumes, and disks */
#define VOL_MAX_MIRRORS 8u  /* physical volumes of a logical volume */

typedef unsigned int vol_id_t; /* never 0 */

typedef struct vol_region {
  const char* disk;
  unsigned offset; /* first page */
  unsigned size;   /* pages */
} vol_region_t;

typedef struct vol_layout {
  unsigned count;
  vol_region_t* regions;
} vol_layout_t;

/* States of a mirror (vol_physicalInfo_t.state, vol_logicalInfo_t.states). */
enum { VOL_STATE_OK = 1, VOL_STATE_STALE = 2, VOL_STATE_FAILED = 3, VOL_STATE_UNMAPPED = 4 };
/* Bit of a logical volume's state: one of its mirrors is not in use. */
#define VOL_LOGICAL_DEGRADED 0x10u

typedef struct vol_diskInfo {
  unsigned pages; /* usable pages */
  unsigned usedPages;
} vol_diskInfo_t;

typedef struct vol_physicalInfo {
  char* name;
  unsigned state;
  unsigned chunkSize;
  vol_id_t logical; /* 0 when not mapped */
  unsigned regionCount;
  vol_region_t* regions;
} vol_physicalInfo_t;

typedef struct vol_logicalInfo {
  char* name;
  unsigned state; /* VOL_LOGICAL_DEGRADED */
  unsigned chunkSize;
  unsigned pages;
  unsigned physicalCount;
  vol_id_t* physical;
  unsigned* states; /* each mirror's state */
} vol_logicalInfo_t;

/* Called when a mirror's write fails, with the disk and the page (of the
 * disk) that failed; the first three arguments are 0. Its result is not
 * used. */
typedef int (*vol_failureHandler_t)(void* unused1, void* unused2, void* unused3, const char* disk, unsigned page);
/* Keeps the catalogue (restart_WriteRestartData). */
typedef encina_status_t (*vol_writeCatalogue_t)(const void* data, unsigned size);

/* Starts the service with the catalogue of the last start (null and 0 on a
 * cold start). */
encina_status_t vol_Init(vol_failureHandler_t handler, const void* catalogue, unsigned size,
                         vol_writeCatalogue_t write);

/* Labels a disk (making a missing file); *pages its usable pages. A disk
 * that already holds a kit label is refused (VOL_DISK_IN_USE): it may hold
 * the log of an earlier start. `retries` is not used. */
encina_status_t vol_InitializeDisk(const char* disk, int retries, const char* label, unsigned* pages);
/* 0 for a labelled disk, VOL_DISK_FREE for one without a label. */
encina_status_t vol_VerifyDisk(const char* disk);
/* Removes the label of a disk no volume uses. */
encina_status_t vol_DestroyDisk(const char* disk);
encina_status_t vol_GetDiskInfo(const char* disk, vol_diskInfo_t* info);

encina_status_t vol_CreatePhysicalVol(const char* name, unsigned chunkSize, const vol_layout_t* layout, vol_id_t* id);
encina_status_t vol_DestroyPhysicalVol(vol_id_t id);
encina_status_t vol_ExpandPhysicalVol(vol_id_t id, const vol_layout_t* layout);
/* Moves the regions `giveUp` (whole regions of the volume, or their first
 * or last pages) to `take` (free pages, the same sizes), copying the data. */
encina_status_t vol_RelocatePhysicalVol(vol_id_t id, const vol_layout_t* giveUp, const vol_layout_t* take);

encina_status_t vol_CreateLogicalVol(vol_id_t physical, const char* name, vol_id_t* id);
/* A new mirror is stale until vol_SyncLogicalVol copies the data to it. */
encina_status_t vol_AddMirror(vol_id_t logical, vol_id_t physical);
encina_status_t vol_RemoveMirror(vol_id_t logical, vol_id_t physical);
encina_status_t vol_SyncLogicalVol(vol_id_t logical);
encina_status_t vol_ExpandLogicalVol(vol_id_t logical, unsigned pages);
encina_status_t vol_UnmapLogicalVol(vol_id_t logical);

encina_status_t vol_GetPhysicalByName(const char* name, vol_id_t* id);
encina_status_t vol_GetLogicalByName(const char* name, vol_id_t* id);
/* `flags` -1: every volume; 16 (logical volumes): those in use by a log. */
encina_status_t vol_GetLogicalVolList(int flags, vol_id_t** ids, unsigned* count);
encina_status_t vol_GetPhysicalVolList(int flags, vol_id_t** ids, unsigned* count);
encina_status_t vol_GetLogicalVolInfo(vol_id_t id, vol_logicalInfo_t** info);
encina_status_t vol_GetPhysicalVolInfo(vol_id_t id, vol_physicalInfo_t** info);
/* Frees what the List and Info calls gave. */
void vol_Free(void* p);

#ifdef __cplusplus
}
#endif

#endif

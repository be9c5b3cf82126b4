/* The kit's restart files: a small record the kit keeps in two files (a
 * main one and a backup, often on another disk), each written to a
 * temporary file, synced and renamed. They hold the kit's id (made at the
 * first, cold start), its start count and the data of the volume service
 * (its catalogue, vol.h). The newer valid copy wins. */
#ifndef TXKIT_RESTART_H
#define TXKIT_RESTART_H

#include "txkit/status.h"

#ifdef __cplusplus
extern "C" {
#endif

#define RESTART_MAX_DATA (1u << 20) /* bytes of restart data */

/* `files` is "main:backup" (two paths). *mode = 1 (warm) when either file
 * holds a valid copy, 0 (cold) when neither exists. Files that exist but
 * of which none is valid answer RESTART_FILES_CORRUPT: a cold start over
 * them would lose the decisions of transactions in doubt. */
encina_status_t restart_Initialize(const char* files, int* mode);

/* Copies the restart data into `buffer` when they fit in `size` bytes;
 * *dataSize is always their size (0 on a cold start). */
encina_status_t restart_ReadRestartData(void* buffer, unsigned size, unsigned* dataSize);

/* Replaces the restart data; returns once both files are on disk. */
encina_status_t restart_WriteRestartData(const void* data, unsigned size);

#ifdef __cplusplus
}
#endif

#endif

/* The kit's log. A logical volume (vol.h) becomes a log volume
 * (log_InitVol) holding one log file (log_CreateLogFile "volume/file"). The
 * log is a sequence of records, each with its type and an 8-byte log
 * sequence number (LSN) that grows with every record; it lives in 1 MiB
 * segments used in turn. A forced write returns once the record is on
 * every mirror's disk; threads forcing at once share one sync. Archives
 * are named positions from which the log is read; the log frees the
 * segments below the lowest archive tail, calls the low-space callback
 * when less than a tenth is free, and refuses writes when full. The
 * restart area keeps a few bytes of the log's user (its restart position),
 * in two slots written in turn. */
#ifndef TXKIT_LOG_H
#define TXKIT_LOG_H

#include "txkit/status.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned long long log_lsn_t;
typedef struct log_file_s* log_file_t;
typedef struct log_cursor_s* log_cursor_t;

#define LOG_TAIL_LSN ((log_lsn_t)0)            /* the oldest record an archive keeps */
#define LOG_HEAD_LSN ((log_lsn_t)-1)           /* past the newest record */
#define LOG_SEGMENT_BYTES (1u << 20)
#define LOG_MAX_RECORD (LOG_SEGMENT_BYTES - 128u) /* bytes of one record */
#define LOG_MAX_RESTART 1024u                  /* bytes of the restart area */
#define LOG_MAX_ARCHIVES 8u
#define LOG_MAX_NAME 63u                       /* bytes of a file or archive name */

#define LOG_WRITE_FORCE 2 /* log_WriteRecord, log_CheckLsn: on disk before returning */

/* Log file status (log_StatFile); the third word counts archives. */
typedef struct log_fileStat {
  unsigned segmentBytes;
  unsigned segments;
  unsigned archives;
  unsigned freeSegments;
  log_lsn_t tail; /* oldest record kept */
  log_lsn_t head; /* next record's LSN */
} log_fileStat_t;

/* Log volume information (log_StatVol): the file's name, the free
 * segments, the archives' names. Freed with log_Free. */
typedef struct log_volInfo {
  char* file;
  unsigned freeSegments;
  unsigned archiveCount;
  char** archives;
} log_volInfo_t;

typedef void (*log_lowSpaceCallback_t)(log_file_t file);

/* Makes the logical volume `volume` a log volume (its catalogue entry is
 * marked; `directory` is not used). */
encina_status_t log_InitVol(const char* volume, const char* directory);
/* Creates the log file "volume/file" on a log volume; `flags` not used. */
encina_status_t log_CreateLogFile(const char* name, int flags);
encina_status_t log_Open(const char* name, int flags, log_lowSpaceCallback_t callback, log_file_t* file);
encina_status_t log_Close(log_file_t file);
encina_status_t log_StatFile(log_file_t file, log_fileStat_t* stat);
encina_status_t log_StatVol(const char* volume, log_volInfo_t** info);
void log_Free(void* p);

/* An archive starts at the log's head; `flags` not used. */
encina_status_t log_CreateArchive(log_file_t file, const char* archive, int flags);
/* The archive no longer needs records before `lsn`; `flags` not used. */
encina_status_t log_SetArchiveTail(log_file_t file, const char* archive, log_lsn_t lsn, int flags);

encina_status_t log_ReadRestart(log_file_t file, void* buffer, unsigned size, unsigned* length);
/* Written to the older slot and forced. */
encina_status_t log_WriteRestart(log_file_t file, const void* data, unsigned length);

/* Appends a record of `type` (1-65534); LOG_WRITE_FORCE in `flags` forces
 * it. *lsn its sequence number. */
encina_status_t log_WriteRecord(log_file_t file, const void* data, unsigned length, unsigned type, int flags,
                                log_lsn_t* lsn);
/* With LOG_WRITE_FORCE: returns once every record up to `lsn` (LOG_HEAD_LSN:
 * every record) is on disk. Without: LOG_LSN_OUT_OF_RANGE unless `lsn` is
 * a record's. */
encina_status_t log_CheckLsn(log_file_t file, log_lsn_t lsn, int flags);

/* Reads the archive's records from `from` (LOG_TAIL_LSN: its tail) up to
 * `to` (LOG_HEAD_LSN: the head at the time of the call). */
encina_status_t log_OpenCursor(log_file_t file, const char* archive, log_lsn_t from, log_lsn_t to,
                               log_cursor_t* cursor);
/* The next record: LOG_BUFFER_TOO_SMALL with *length its size (the cursor
 * stays on it), LOG_END_OF_CURSOR after the last. */
encina_status_t log_ReadCursor(log_cursor_t cursor, void* buffer, unsigned size, unsigned* length, unsigned* type,
                               log_lsn_t* lsn);
encina_status_t log_CloseCursor(log_cursor_t cursor);

#ifdef __cplusplus
}
#endif

#endif

/* Statuses of the transaction kit. Every kit call returns 0 or one of these;
 * encina_StatusToString gives the text of each. The high 16 bits name the
 * service that answered (transactions, resource managers, trace, log,
 * volumes, restart files). */
#ifndef TXKIT_STATUS_H
#define TXKIT_STATUS_H

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned int encina_status_t;

#define ENCINA_OK 0u

/* Transactions and thread association. */
#define TRAN_NOT_INITIALIZED 0x77968001u     /* tran_Init has not run */
#define TRAN_NOT_READY 0x77968002u           /* tran_Ready has not run */
#define TRAN_BAD_ARGUMENT 0x77968003u        /* a null or out-of-range argument */
#define TRAN_NESTED_UNSUPPORTED 0x77968004u  /* tran_Begin with a parent */
#define TRAN_ALREADY_ENDED 0x77968005u       /* tran_End of an ended transaction */
#define TRAN_ALREADY_ABORTED 0x77968006u     /* the transaction is being rolled back */
#define TRAN_TOO_LATE_TO_ABORT 0x77968007u   /* the transaction has been decided */
#define TRAN_TOO_LATE 0x77968008u            /* the callback's phase has passed */
#define TRAN_NOT_ACTIVE 0x77968009u          /* the transaction is resolving or resolved */
#define TRAN_BRANCH_START_FAILED 0x7796800Au /* a resource manager refused the branch */
#define TRAN_NO_TRANSACTION 0x7796800Bu      /* threadTid_End on an empty stack */
#define TRAN_ALREADY_READY 0x7796800Cu       /* tran_Ready ran before */
#define TRAN_ALREADY_INITIALIZED 0x7796800Du /* tran_Init ran before */
#define TRAN_NOT_FORCEABLE 0x7796800Eu       /* nothing to force for the transaction */
#define TRAN_BAD_PROPERTY_KEY 0x7796800Fu    /* not a property the kit keeps */
#define TRAN_STACK_TOO_DEEP 0x77968010u      /* more than 64 nested associations */
#define TRAN_VALUE_NOT_OWNED 0x77968011u     /* the value belongs to the kit */
#define TRAN_TOO_MANY_TRANSACTIONS 0x77968012u /* the table is full */
#define TRAN_NO_RECOVERY_SERVICE 0x77968013u /* no recovery service is registered */
#define TRAN_RECOVERY_REFUSED 0x77968014u    /* the recovery service refused a record */
#define TRAN_BAD_LOG_RECORD 0x77968015u      /* a replayed record that does not parse */
#define TRAN_BAD_MESSAGE 0x77968016u         /* a communication message that does not parse */
#define TRAN_NO_COMM_SERVICE 0x77968017u     /* no communication service (tran_CommInit) */
#define TRAN_NOT_ORIGINATOR 0x77968018u      /* an imported transaction ends by its superior */
#define TRAN_UNKNOWN_TID 0x77968064u         /* no transaction of that id */
#define TRAN_ROLLED_BACK 0x779680A0u         /* the transaction has been rolled back */

/* Resource managers (XA). */
#define TMXA_BAD_SWITCH 0x77A2C001u          /* a null switch or a null entry */
#define TMXA_INFO_TOO_LONG 0x77A2C002u       /* an open or close string over 256 bytes */
#define TMXA_REGISTRATION_CLOSED 0x77A2C003u /* registration after tmxa_Init */
#define TMXA_ALREADY_INITIALIZED 0x77A2C004u /* tmxa_Init ran before */
#define TMXA_NOT_INITIALIZED 0x77A2C005u     /* tmxa_OpenRMIs before tmxa_Init */
#define TMXA_OPEN_FAILED 0x77A2C006u         /* a resource manager refused xa_open */
#define TMXA_TOO_MANY_RMS 0x77A2C007u        /* more than 32 resource managers */
#define TMXA_BAD_ARGUMENT 0x77A2C008u        /* a null out-pointer */

/* Trace. */
#define TRACE_BAD_SPECIFICATION 0x78C9E001u /* a trace specification that does not parse */
#define TRACE_UNKNOWN_MODULE 0x78C9E002u    /* no trace module of that name */
#define TRACE_UNKNOWN_COMPONENT 0x78C9E003u /* the module has no such component */
#define TRACE_BAD_ARGUMENT 0x78C9E004u      /* a null or over-long argument */
#define TRACE_MODULE_EXISTS 0x78C9E005u     /* a module of that name is registered */
#define TRACE_TOO_MANY 0x78C9E006u          /* too many modules, components or upcalls */
#define TRACE_NOT_REGISTERED 0x78C9E007u    /* trace_Unregister of an unknown upcall */
#define TRACE_FILE_FAILED 0x78C9E008u       /* a trace file could not be opened or written */

/* Log. */
#define LOG_BUFFER_TOO_SMALL 0x746F6107u  /* the record is longer than the buffer: *length is its size */
#define LOG_END_OF_CURSOR 0x746F6116u     /* the cursor has read its last record */
#define LOG_BAD_ARGUMENT 0x746F6101u      /* a null, empty or over-long argument */
#define LOG_NOT_LOG_VOLUME 0x746F6102u    /* the volume holds no log (log_InitVol) */
#define LOG_UNKNOWN_FILE 0x746F6103u      /* no log file of that name */
#define LOG_FILE_EXISTS 0x746F6104u       /* the log volume already holds a file */
#define LOG_RECORD_TOO_LARGE 0x746F6105u  /* a record over the segment size */
#define LOG_FULL 0x746F6106u              /* no free segment: the archive tails hold them all */
#define LOG_LSN_OUT_OF_RANGE 0x746F6108u  /* a position outside the log */
#define LOG_UNKNOWN_ARCHIVE 0x746F6109u   /* no archive of that name */
#define LOG_ARCHIVE_EXISTS 0x746F610Au    /* an archive of that name exists */
#define LOG_TOO_MANY_ARCHIVES 0x746F610Bu /* more than 8 archives */
#define LOG_IO_FAILED 0x746F610Cu         /* the log volume could not be read or written */
#define LOG_VOLUME_TOO_SMALL 0x746F610Du  /* a log volume needs 3 MiB */
#define LOG_ALREADY_OPEN 0x746F610Eu      /* the log file is open */
#define LOG_BAD_VOLUME 0x746F610Fu        /* the log volume's header is damaged */

/* Volumes. */
#define VOL_NOT_INITIALIZED 0x7857B001u  /* vol_Init has not run */
#define VOL_BAD_ARGUMENT 0x7857B002u     /* a null, empty or over-long argument */
#define VOL_NOT_REGULAR_FILE 0x7857B003u /* a disk that is no regular file (or a link) */
#define VOL_IO_FAILED 0x7857B004u        /* a disk could not be read or written */
#define VOL_UNKNOWN_DISK 0x7857B005u     /* no initialised disk of that name */
#define VOL_UNKNOWN_VOLUME 0x7857B006u   /* no volume of that name or id */
#define VOL_BAD_REGION 0x7857B007u       /* a region beyond its disk, or empty */
#define VOL_PAGES_IN_USE 0x7857B008u     /* a region over pages another region holds */
#define VOL_DISK_FREE 0x7857B009u        /* the disk has no label */
#define VOL_DISK_IN_USE 0x7857B00Au      /* the disk holds a label, or a volume uses it */
#define VOL_NAME_EXISTS 0x7857B00Bu      /* a volume of that name exists */
#define VOL_TOO_MANY 0x7857B00Cu         /* too many disks, volumes, regions or mirrors */
#define VOL_NO_MIRROR_LEFT 0x7857B00Du   /* every mirror of the volume has failed */
#define VOL_VOLUME_IN_USE 0x7857B00Eu    /* the volume is mapped or holds a log */
#define VOL_BAD_CATALOGUE 0x7857B00Fu    /* the catalogue given to vol_Init does not parse */
#define VOL_ALREADY_INITIALIZED 0x7857B010u /* vol_Init ran before */
#define VOL_LAST_MIRROR 0x7857B011u      /* the mirror is the volume's last one in use */
#define VOL_TOO_SMALL 0x7857B012u        /* the mirror or disk is smaller than needed */

/* Restart files. */
#define RESTART_NOT_INITIALIZED 0x79A1E001u /* restart_Initialize has not run */
#define RESTART_BAD_ARGUMENT 0x79A1E002u    /* not "main:backup", or data too large */
#define RESTART_FILES_CORRUPT 0x79A1E003u   /* the restart files exist but neither is valid */
#define RESTART_IO_FAILED 0x79A1E004u       /* a restart file could not be written */
#define RESTART_ALREADY_INITIALIZED 0x79A1E005u /* restart_Initialize ran before */

/* The text of a status, at most 255 characters; never null. Texts of
 * statuses the kit does not know name the number. */
const char* encina_StatusToString(encina_status_t status);

#ifdef __cplusplus
}
#endif

#endif

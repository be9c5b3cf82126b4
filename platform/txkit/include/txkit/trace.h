/* The kit's trace facility. Modules register a mask word, a dump function and
 * their components; trace specifications set the mask words; records go to
 * the upcalls registered for their class and to a ring buffer of the last
 * 64 KiB.
 *
 * A specification is a list of items separated by blanks or ';', each
 * "module=classes" or "module:component=classes", the classes separated by
 * ',': none, event, entry, param, internal_entry, internal_param, all. A
 * module item sets the module's classes (the low bits of its mask word) and
 * those of each of its components; a component item sets that component
 * alone. A component whose classes are not none has its bits set in the
 * mask word. Items for a module registered later apply when it registers.
 * The default of every module is none. */
#ifndef TXKIT_TRACE_H
#define TXKIT_TRACE_H

#include <stdio.h>

#include "txkit/status.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Classes of a specification (the low bits of a mask word). */
#define TRACE_MASK_EVENT 1u
#define TRACE_MASK_ENTRY 2u
#define TRACE_MASK_PARAM 4u
#define TRACE_MASK_INTERNAL_ENTRY 8u
#define TRACE_MASK_INTERNAL_PARAM 16u
#define TRACE_MASK_CLASSES 31u

/* Classes of a record, for trace_Register: events, warnings (also audits
 * and fatal messages), state dumps. 127 is all of them. */
#define TRACE_CLASS_EVENT 1u
#define TRACE_CLASS_ENTRY 2u
#define TRACE_CLASS_PARAM 4u
#define TRACE_CLASS_INTERNAL_ENTRY 8u
#define TRACE_CLASS_WARNING 16u
#define TRACE_CLASS_INTERNAL_PARAM 32u
#define TRACE_CLASS_DUMP 64u
#define TRACE_CLASS_ALL 127u

#define TRACE_MAX_SPECIFICATION 4096 /* bytes of one specification */
#define TRACE_MAX_NAME 64            /* bytes of a module or component name */
#define TRACE_RING_BYTES 65536

typedef struct trace_component {
  const char* name;
  unsigned bits; /* its bits in the module's mask word */
} trace_component_t;

typedef void (*trace_dump_t)(void);

/* Registers a module. The kit writes the mask word whenever a specification
 * changes it; the caller tests it before each record. The names are copied. */
encina_status_t trace_RegisterModuleWithNamesAndVersion(const char* product, const char* module, unsigned* mask,
                                                        trace_dump_t dump, const trace_component_t* components,
                                                        unsigned count, const char* version);
/* Applies a specification; nothing of it when it does not parse. */
encina_status_t trace_AddTraceSpecification(const char* specification);

/* One record as upcalls see it. */
typedef struct trace_buffer {
  unsigned recordClass;     /* one TRACE_CLASS_* */
  const char* module;       /* the module that wrote it */
  unsigned long thread;     /* the writing thread's id */
  long long microseconds;   /* since the epoch */
  const char* text;         /* not terminated */
  unsigned length;
} trace_buffer_t;

typedef void (*trace_upcall_t)(void* arg, const trace_buffer_t* buffer);

/* Adds the classes to the upcall with that argument (registered once). */
encina_status_t trace_Register(unsigned classes, trace_upcall_t upcall, void* arg);
/* Takes the classes off; the upcall goes when it has none left. */
encina_status_t trace_Unregister(unsigned classes, trace_upcall_t upcall, void* arg);
/* An upcall that writes the formatted record to the FILE* it is given. */
void trace_FileUpcall(void* file, const trace_buffer_t* buffer);
/* "date time.microseconds thread module class: text", a newline at the end;
 * at most size - 1 bytes and a NUL (a longer record is cut). The length
 * written; 0 when size is 0. */
unsigned trace_FormatBuffer(const trace_buffer_t* buffer, char* out, unsigned size);
/* Where trace_Fatal and trace_Terminate write the ring buffer. */
encina_status_t trace_SetBackTraceFile(const char* path);

/* Records. Warnings, audits and fatal messages are always written. Fatal
 * and Terminate write the ring buffer to the back-trace file, flush every
 * stream and end the process with exit status 1. */
void trace_Event(const char* module, const char* format, ...) __attribute__((format(printf, 2, 3)));
void trace_Warning(const char* module, const char* format, ...) __attribute__((format(printf, 2, 3)));
void trace_Audit(const char* module, const char* format, ...) __attribute__((format(printf, 2, 3)));
void trace_Fatal(const char* module, const char* format, ...) __attribute__((format(printf, 2, 3), noreturn));
void trace_Terminate(const char* module, const char* format, ...) __attribute__((format(printf, 2, 3), noreturn));

/* A registered module. The pointer stays valid for the process's life. */
typedef struct trace_moduleInfo {
  const char* product;
  const char* name;
  const char* version;
  trace_dump_t dump; /* may be null */
} trace_moduleInfo_t;
encina_status_t trace_QueryModule(const char* name, const trace_moduleInfo_t** out);

/* Every component of every module ("module:component") with its classes. */
typedef struct trace_componentInfo {
  char* name;
  unsigned classes;
} trace_componentInfo_t;
encina_status_t trace_QueryComponents(trace_componentInfo_t** list, unsigned* count);
void trace_FreeList(trace_componentInfo_t* list, unsigned count);

/* Writes the ring buffer, oldest first (`header` non-zero: with a line before
 * and after). */
encina_status_t trace_DumpRingBuffer(FILE* file, int header);

#ifdef __cplusplus
}
#endif

#endif

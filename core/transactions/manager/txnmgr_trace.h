// The manager's tracing, through the kit's trace facility: the module
// "txnmgr" with its exported mask word and its 8 components; events are
// written when the mask has the component's bit or bit 1, warnings always.
// Before the kit is open they go to the standard error stream.
#pragma once

#include <cstdio>
#include <string>

#include "gx/types.h"

extern "C" {
// Exported: the kit's trace specifications set it.
extern unsigned txnmgr_traceMask;
// The kit's dump function of the module.
void txnmgr_DumpState(void);
}

enum : unsigned {
  GX_TXN_TRACE_INIT = 0x00010000,
  GX_TXN_TRACE_LOG = 0x00020000,
  GX_TXN_TRACE_REC = 0x00040000,
  GX_TXN_TRACE_MSGS = 0x00100000,
  GX_TXN_TRACE_INTER = 0x00200000,
  GX_TXN_TRACE_ASSOC = 0x00400000,
  GX_TXN_TRACE_VERBS = 0x00800000,
  GX_TXN_TRACE_ALL = 0x00FF0000,
};

// An event line of `component`. The mask is tested where the line is
// written, so a line that is off costs no call (bean calls pass several).
#define GXTxnTrace(component, ...) \
  ((__atomic_load_n(&txnmgr_traceMask, __ATOMIC_RELAXED) & ((component) | 1u)) ? GXTxnTraceLine(__VA_ARGS__) : void())
void GXTxnTraceLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void GXTxnWarn(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Registers the module with the kit and its destinations: "" none,
// "stderr" the standard error stream, else a file (made anew, never through
// a link); the standard error stream always gets class 16.
void GXTxnInitTrace(const std::string& spec, const std::string& dest, const std::string& backTraceDest);

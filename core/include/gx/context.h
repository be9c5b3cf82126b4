// The server context: a registry of service objects by name.
#pragma once

#include "gx/types.h"
#include "gx/unknown.h"

struct IGXContext : IGXObject {
  // Registers an object under a name; the context keeps its own reference and
  // releases the object it replaces. The zero arguments are reserved.
  virtual HRESULT SetObject(const char* name, unsigned long r1, unsigned long r2, unsigned long r3,
                            IGXObject* object, unsigned long r4, unsigned long r5,
                            unsigned long r6) = 0;
  // The named object with one reference for the caller; nonzero when absent.
  virtual HRESULT GetObject(const char* name, unsigned long r1, unsigned long r2, unsigned long r3,
                            IGXObject** out, unsigned long r4) = 0;
  // Drops the named object (the context's reference is released).
  virtual HRESULT RemoveObject(const char* name) = 0;

 protected:
  ~IGXContext() = default;
};

// Answered by a context whose every registration, replacement and removal
// moves GXContextGeneration() (gx/context_functions.h) on: an object looked
// up in such a context may be kept until that number moves. It has no calls
// of its own.
struct IGXContextGeneration : IGXObject {
 protected:
  ~IGXContextGeneration() = default;
};

// GXJavaExec: the executor of a Java AppLogic class in the process's VM (an
// IGXExec the engine's binder hands out for a class of Type 1000). Each
// Execute makes a new instance of the class and runs its final `execute`
// with the nine arguments (input and output as com.tavoware.util.ValList
// when they are value lists, the others as com.tavoware.types.COM); its
// result is the executor's. A Java exception is cleared, logged once
// through the context's event log with the class name and the exception's
// text, and answers GXE_NOTAVAILABLE.
#pragma once

#include <string>

#include "gx/exec.h"
#include "gx/types.h"

// An executor of the class of that binary name ("pkg.Name"): 0 and *out
// with one reference. The class is checked once here: a name that is no
// Java binary name, no VM in the process, a class that does not load, is no
// subclass of com.tavoware.applogic.AppLogic or has no constructor without
// arguments: GXE_NOTAVAILABLE, *out null and `why` saying which.
HRESULT GXCreateJavaExec(const char* className, IGXExec** out, std::string* why);

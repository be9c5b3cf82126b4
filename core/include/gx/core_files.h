// Keeps a process's secrets (the installation key, the session keys of its
// engine connections) out of core files and out of reach of other
// processes of the same user: the process is made non-dumpable
// (PR_SET_DUMPABLE 0: no core file, no ptrace attach, /proc/<pid>/mem and
// the like for root only) and its core file limit is set to 0. The
// environment variable GX_CORE_FILES=1 asks for core files instead (to debug
// a crash): the process is then left as it was started.
//
// Every program that holds the installation key calls it first in main,
// before it reads the key: the engines, the administration server and the
// tools that read the key file.
#pragma once

inline constexpr char GX_CORE_FILES_ENV[] = "GX_CORE_FILES";

// True when the process was made non-dumpable with a zero core limit; false
// when GX_CORE_FILES=1 asked for core files or the system refused.
bool GXKeepSecretsOutOfCoreFiles();

// The system's SQLite ODBC driver reads its settings through the driver
// manager's installer library, which keeps what it read after the driver
// manager unloads it; that memory is no longer ours to free. The leak checker
// is told to pass over allocations made below that driver, and to record full
// stacks (the unloaded library leaves the short ones unattributable).
// Both hooks are only asked for by a sanitizer runtime.

extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:libsqlite3odbc.so\n"; }

// SQLite's allocation statistics, turned off for the process before an ODBC
// library is loaded.
//
// SQLite counts every allocation and free of every connection under one
// mutex of the process (its memory statistics). Under many connections at
// once, as the engine's handler threads hold them, that mutex is where the
// threads wait: the CPU a page of SQL costs grows with the connections.
// Nothing in this system reads the statistics, so they are turned off
// before any ODBC driver (SQLite's among them) can start SQLite in this
// process. A system without SQLite is left as it is; where SQLite has
// started already, it refuses the switch and runs on as before.
#pragma once

// Once per process; true when the statistics are off from now on.
bool GXSqliteStatisticsOff();

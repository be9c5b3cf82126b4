// Message ids the template module and its templates log (database
// "gxtemplate", severity 1).
#pragma once

constexpr unsigned long GXMSG_TMPL_NOPATH = 0x80150001;       // Load with a null or empty path
constexpr unsigned long GXMSG_TMPL_NOTFOUND = 0x80150002;     // no file found; argument: the path
constexpr unsigned long GXMSG_TMPL_RELOAD = 0x80150003;       // a cached file changed or vanished
constexpr unsigned long GXMSG_TMPL_NOMEMORY = 0x80150004;     // no memory for a template object
constexpr unsigned long GXMSG_TMPL_NOENTRY = 0x80150005;      // no memory for a cache entry
constexpr unsigned long GXMSG_TMPL_NOFILEINFO = 0x80150006;   // size or time unreadable or 0; argument: the path
constexpr unsigned long GXMSG_TMPL_NOTEXTMEMORY = 0x80150007; // no memory for the file's text
// The text of a file or a buffer template is empty; argument: the path, or "memory template".
constexpr unsigned long GXMSG_TMPL_NOTEXT = 0x80150008;
constexpr unsigned long GXMSG_TMPL_NOOPEN = 0x80150009;       // the file cannot be opened
// An include name from template data or a map value leaves the search path; argument: the name.
constexpr unsigned long GXMSG_TMPL_PATHREFUSED = 0x8015000B;
// A generation passed its work budget; argument: the template's path, or "memory template".
constexpr unsigned long GXMSG_TMPL_TOOMUCHWORK = 0x8015000C;

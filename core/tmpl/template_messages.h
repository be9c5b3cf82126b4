// Message ids the templates log (database "gxtemplate", severity 1).
#pragma once

// The text of a file or a buffer template is empty; argument: the path, or "memory template".
constexpr unsigned long GXMSG_TMPL_NOTEXT = 0x80150008;

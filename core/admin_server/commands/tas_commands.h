// The requests the administration server answers itself, by number: the
// rows the reference shows. The server's command index (request_frame.cpp)
// binds each to its handler and the right it needs; a test holds the two
// to the same numbers and names.
#pragma once

#include "gx/setting_rows.h"

namespace gx::tas {

inline constexpr GXCommandRow kTasCommands[] = {
    {10, false, "LOGIN", "log in with a name and password (no right needed)"},
    {20, false, "LOGOUT", "log out (no right needed)"},
    {30, false, "ENUMTES", "the instances of this server, or of every server of the cluster (ADMIN)"},
    {40, false, "RUNSTATUSTES", "stop, start or restart an instance's engines, or ask how they run (ADMIN)"},
    {50, false, "REINITTES", "read an instance's configuration again (ADMIN)"},
    {60, false, "ENUMENG", "the engines of an instance (ADMIN)"},
    {70, false, "RUNSTATUSENG", "stop, start or restart one engine, or ask how it runs (ADMIN)"},
    {71, false, "ADDENG", "add an engine to an instance (ADMIN)"},
    {72, false, "REMOVEENG", "remove an engine from an instance (ADMIN)"},
    {80, false, "REINITENG", "restart one engine with its configuration read again (ADMIN)"},
    {90, false, "ENUMCRASHES", "the crash records of an instance's engines (ADMIN)"},
    {91, false, "SETNOTIFY", "set and store the alert settings (ADMIN)"},
    {92, false, "GETNOTIFY", "the alert settings (ADMIN)"},
    {93, false, "SETNOTIFYSCRIPT", "set and store the alert settings with the alert script (ADMIN)"},
    {100, false, "SETPARAMS", "a module's set command (100) on an instance's engines (ADMIN)"},
    {110, false, "GETPARAMS", "a module's get command (110) on one engine (ADMIN)"},
    {120, false, "MODCMD", "a module's command on an instance's engines (ADMIN)"},
    {130, false, "MODCMDSHORT", "a module's command on one engine (ADMIN)"},
    {140, false, "GETSTATS", "a module's statistics (140) from several engines (ADMIN)"},
    {150, false, "SPECCMD", "a module's specific command on several engines (ADMIN)"},
    {151, false, "SPECCMDEXT", "as SPECCMD, for data over 65535 bytes (ADMIN)"},
    {160, false, "MODCMDIDS", "a module's command by ids on one engine (ADMIN)"},
    {170, false, "MODCMDWORD", "a module's command with one word on one engine (ADMIN)"},
    {190, false, "REGISTER", "register AppLogics from a registration file (ADMIN or DEPLOY)"},
    {191, false, "REGPROJECT", "register a project (ADMIN or DEPLOY)"},
    {192, false, "LISTPROJECTS", "the registered projects (ADMIN or DEPLOY)"},
    {193, false, "REGISTERGUID", "register one class id (ADMIN or DEPLOY)"},
    {200, false, "DELETEFILES", "delete files below the receive directories (ADMIN or DEPLOY)"},
    {210, false, "CHECKFILES", "which of the named files exist, with their times (ADMIN or DEPLOY)"},
    {211, false, "GETFILESIZE", "a file's size (ADMIN or DEPLOY)"},
    {220, false, "PUTFILE", "write a file below a receive directory (ADMIN or DEPLOY)"},
    {221, false, "GETFILE", "read a file (ADMIN or DEPLOY)"},
    {225, false, "PUTTEXTFILE", "write a text file, its line ends made local (ADMIN or DEPLOY)"},
    {226, false, "GETTEXTFILE", "read a text file (ADMIN or DEPLOY)"},
    {250, false, "MSETPARAMS", "write or delete a list of configuration values (ADMIN)"},
    {260, false, "MGETPARAMS", "every value and sub-key below a configuration key (ADMIN)"},
    {270, false, "DEPLOY", "run a deployment action on an archive (ADMIN or DEPLOY)"},
    {280, false, "GETJARPATH", "the archive path JarPath (ADMIN or DEPLOY)"},
    {290, false, "SETJARPATH", "set JarPath (ADMIN or DEPLOY)"},
    {300, false, "LISTJARS", "the deployed archives (ADMIN or DEPLOY)"},
    {310, false, "DEPLOYSTATUS", "whether the deployment runs, and its lines so far (ADMIN or DEPLOY)"},
    {320, false, "DEPLOYRESULT", "as DEPLOYSTATUS, then the lines are emptied (ADMIN or DEPLOY)"},
    {400, false, "GETPLATFORM", "the server's platform (ADMIN)"},
    {500, false, "GETLDAP", "the LDAP backends' settings, passwords left empty (ADMIN)"},
    {501, false, "SETLDAP", "replace the LDAP backends' settings (ADMIN)"},
};

}  // namespace gx::tas

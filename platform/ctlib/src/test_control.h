// What the library asks of the test control (gxct_test.h): scripted login
// answers, failures and server messages, and the log of sent texts.
#pragma once

#include <ctpublic.h>

#include <string>
#include <vector>

namespace gxct {

bool TakeScriptedFailure(const char* call);
int TakeLoginAnswer(const std::string& server, const std::string& user);  // 0: none
std::vector<CS_SERVERMSG> TakeScriptedServerMessages(const std::string& server);
void LogSent(const std::string& text);
// Logins whose connections the test control cut (gxct_script_disconnect).
bool IsDisconnected(const std::string& server, const std::string& user);

}  // namespace gxct

// The small SMTP client of the alerts: one mail to a list of recipients.
// Each reply is read whole (continuation lines "250-" included) within the
// time-out, and each command's code is checked: 220 for the greeting, 250
// for HELO and MAIL, 250 or 251 for RCPT, 354 for DATA, 250 after the data;
// QUIT's reply is read and not checked. A recipient that is refused is
// reported and the others still get the mail; with no recipient accepted
// nothing is sent. Lines end with CR LF and a line that begins with "." is
// dot-stuffed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gx/types.h"

namespace gx::tas {

struct MailOutcome {
  std::string problem;                // why nothing was sent
  std::vector<std::string> refused;   // recipients the server refused
};

// Whether a mail server text is a host name or a dotted address.
bool UsableMailHost(const std::string& host);

// The message: "From:" and "Date:" lines, then `text` (its first line the
// Subject line), an empty line after the Subject line.
std::string MailMessage(const std::string& sender, const std::string& text);

// Sends `message` (lines ended by "\n") from `sender` to the recipients
// through the server at `port`, `timeoutSeconds` for the connect and each
// read and write. 0, or GXE_POINTER (an argument missing) or GXE_NOTAVAILABLE
// with outcome->problem.
HRESULT SendMail(const std::string& server, const std::string& sender, const std::vector<std::string>& recipients,
                 const std::string& message, uint16_t port, unsigned timeoutSeconds, MailOutcome* outcome);

// Sends one command (CR LF added; none for an empty command) and reads its
// whole reply: its code, or 0 when the send or the read failed.
int CmdSMTP(int fd, const std::string& command, unsigned timeoutSeconds);

}  // namespace gx::tas

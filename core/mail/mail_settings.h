// What a mailbox takes from the module's "MAILBOX" settings when it is made.
#pragma once

#include <cstddef>
#include <string>

struct GXMailSettings {
  int pop3Port = 110;
  int smtpPort = 25;
  int timeoutMs = 60'000;
  size_t maxMessageBytes = 16u << 20;
  int pop3Tls = 1;     // 0 never, 1 when the server offers STLS, 2 required
  std::string caFile;  // empty: the system's store
};

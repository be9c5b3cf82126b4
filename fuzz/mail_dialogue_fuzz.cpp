// What a mail server answers, fed to the mailbox's POP3 dialogue (login,
// STLS, counts, retrieval with only-new and delete, reset) or its SMTP
// dialogue (greeting, HELO, two mails): the first byte chooses the
// dialogue and its settings, the rest is the server's side of the
// connection, which then ends.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

#include "gx/eventlog.h"
#include "mailbox.h"
#include "pop3_conn.h"
#include "smtp_conn.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 65536) return 0;
  GXLogMsgSwitchTL(1);
  const uint8_t mode = data[0];
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return 0;
  const ssize_t put = write(ends[1], data + 1, size - 1);
  (void)put;
  shutdown(ends[1], SHUT_WR);

  GXMailSettings settings;
  settings.timeoutMs = 1000;
  settings.maxMessageBytes = 2048;
  settings.pop3Tls = mode & 3;
  GXMailbox* box = nullptr;
  if (GXMailbox::Create("127.0.0.1", "user", "password", "sender@example.com", settings, nullptr, nullptr, nullptr,
                        &box) != GX_OK) {
    close(ends[0]);
    close(ends[1]);
    return 0;
  }
  if (mode & 4) {
    GXMailboxConnSMTP smtp(*box);
    smtp.Adopt(ends[0]);
    if (smtp.Begin("client.example.com") == GX_OK) {
      char a[] = "a@example.com", b[] = "b@example.com";
      char* to[] = {a, b, nullptr};
      smtp.Send(to, "sender@example.com", "Subject: x\n\n.\nbody\n");
      smtp.Send(to, "sender@example.com", "again");
    }
    smtp.Close();
  } else {
    GXMailboxConnPOP pop(*box);
    pop.Adopt(ends[0]);
    if (pop.Begin("user", "password") == GX_OK) {
      pop.RetrieveCount(mode & 8);
      IGXValList* read = nullptr;
      pop.Retrieve(mode & 16, mode & 32, &read);
      if (read) read->Release();
      pop.Reset();
    }
    pop.Close();
  }
  box->Release();
  close(ends[1]);
  return 0;
}

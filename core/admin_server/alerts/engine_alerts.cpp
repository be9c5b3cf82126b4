// The two alerts of an engine's crash restart: the mail and the
// administrator's script, on the process monitor's thread. Neither stops
// the restart: failures are logged, the time-outs bound both.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "alert_settings.h"
#include "smtp_client.h"
#include "tas_engine.h"
#include "tas_messages.h"
#include "tas_state.h"

extern char** environ;

namespace gx::tas {
namespace {

// The last byte of the buffer is never offered to gethostname, so a host name that is cut short
// still ends in zero.
std::string Sender() {
  char name[51] = {};
  if (::gethostname(name, sizeof name - 1) != 0 || !name[0]) return "tas@localhost";
  return std::string("tas@") + name;
}

void Mail(const AlertSettings& alerts, const std::string& text) {
  // Without a server or recipients there is no mail to send, so this is no failure and nothing is
  // logged.
  if (alerts.mailServer.empty() || alerts.recipients.empty()) return;
  if (!UsableMailHost(alerts.mailServer)) {
    TasLog(MSG_TAS_MAIL_SERVER_UNUSABLE, GX_SEV_WARNING, alerts.mailServer.c_str());
    return;
  }
  const std::string sender = Sender();
  MailOutcome outcome;
  const HRESULT hr = SendMail(alerts.mailServer, sender, alerts.recipients, MailMessage(sender, text),
                              static_cast<uint16_t>(ReadSetting(g_tas.settings.mailPort)),
                              ReadSetting(g_tas.settings.mailTimeoutSeconds), &outcome);
  // Refusals are logged whatever the result, since a mail that reached some recipients still
  // returns GX_OK.
  for (const std::string& refused : outcome.refused)
    TasLog(MSG_TAS_MAIL_RECIPIENT_REFUSED, GX_SEV_WARNING, alerts.mailServer.c_str(), refused.c_str());
  if (hr != GX_OK) TasLog(MSG_TAS_MAIL_FAILED, GX_SEV_WARNING, alerts.mailServer.c_str(), outcome.problem.c_str());
}

// `script word kind` through /bin/sh in a process group of its own, killed
// with its group after ScriptTimeoutSeconds.
void RunScript(const std::string& script, const char* word, const char* kind) {
  if (script.empty()) return;
  // A script setting of "/opt/notify.sh" gives "/opt/notify.sh crash txs". The shell splits the
  // line, so the setting may carry arguments of its own.
  const std::string line = script + " " + word + " " + kind;
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Group 0 makes the child's pid its group id, so the kill below reaches the shell and its
  // children but not this process. The empty signal mask keeps the child from inheriting signals
  // blocked in this thread.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
  posix_spawnattr_setpgroup(&attributes, 0);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  char sh[] = "/bin/sh", dashC[] = "-c";
  std::string command = line;
  char* argv[] = {sh, dashC, command.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, "/bin/sh", nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  // posix_spawn returns the error number itself; errno is not what is logged here.
  if (rc != 0) {
    TasLog(MSG_TAS_SCRIPT_NOT_STARTED, GX_SEV_WARNING, static_cast<unsigned long>(rc));
    return;
  }
  const unsigned seconds = ReadSetting(g_tas.settings.scriptTimeoutSeconds);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  for (;;) {
    // Polled every 10 ms, because a blocking wait could not observe the time limit. A script that
    // ends in time is done with, whatever its exit status.
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) return;
    if (std::chrono::steady_clock::now() >= limit) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(-pid, SIGKILL);
  // Collects the killed shell so that it does not remain as a zombie; an interrupted wait is
  // repeated.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  TasLog(MSG_TAS_SCRIPT_KILLED, GX_SEV_WARNING, static_cast<unsigned long>(seconds));
}

// `when` must hold at least six values, year to second, in the order of the format. The event
// switches are not consulted here, so whether an alert is due has to be settled before the call.
// An unknown engine type is logged and does not stop the alert.
void Alert(const GXEng& engine, const std::vector<uint16_t>& when, const char* format, const char* word) {
  const char* kind = KindName(engine.Type());
  if (!kind) {
    TasLog(MSG_TAS_ENGINE_TYPE, GX_SEV_ERROR, static_cast<unsigned long>(engine.Number()),
           static_cast<unsigned long>(engine.Type()), engine.InstanceName());
    kind = "???";
  }
  char text[512];
  std::snprintf(text, sizeof text, format, kind, engine.Host().c_str(), when[0], when[1], when[2], when[3], when[4],
                when[5]);
  // One copy serves both mail and script, so a settings command arriving between them cannot mix
  // old and new values.
  const AlertSettings alerts = CopyAlertSettings();
  Mail(alerts, text);
  RunScript(alerts.script, word, kind);
}

}  // namespace

void GXEng::SendCrashMessage() {
  Alert(*this, m_crashTime, "Subject: BAS Engine Crashed\nThe %s process on %s crashed at %d/%.2d/%.2d %.2d:%.2d:%.2d\n",
        "crash");
}

// The time in this text is the recorded crash time, not the moment at which the limit was found
// exceeded.
void GXEng::SendRestartsExceededMessage() {
  Alert(*this, m_crashTime,
        "Subject: BAS Auto Restarts Exceeded\nProcess Auto Restarts for %s on %s exceeded at %d/%.2d/%.2d "
        "%.2d:%.2d:%.2d\n",
        "maxrestart");
}

}  // namespace gx::tas

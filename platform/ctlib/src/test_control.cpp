/*
 * Holds one process-wide store of scripted events, guarded by a mutex. The extern "C" functions at
 * the end fill it, and the gxct functions above them query it. Failures and login answers are
 * counted down and vanish when used up, server messages are handed over in one go, and
 * disconnected logins stay until gxct_reset. Sent texts form a bounded log that is read back by
 * index.
 */
#include "test_control.h"

#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "gxct_test.h"
#include "messages.h"

namespace gxct {
namespace {

constexpr size_t kSentLogLimit = 10000;

struct Control {
  // Guards the members below; the functions here lock it before touching them.
  std::mutex mu;
  std::map<std::string, int> failures;  // call name -> pending failures
  std::map<std::pair<std::string, std::string>, std::pair<int, int>> logins;  // -> answer, times
  std::vector<CS_SERVERMSG> server_messages;
  std::deque<std::string> sent;
  std::set<std::pair<std::string, std::string>> disconnected;  // server, user
};

Control& State() {
  // Allocated once and not deleted, so calls made while the process exits still find it.
  static Control* c = new Control;
  return *c;
}

}  // namespace

bool TakeScriptedFailure(const char* call) {
  auto& c = State();
  std::lock_guard lock(c.mu);
  if (c.failures.empty()) return false;
  auto it = c.failures.find(call);
  if (it == c.failures.end()) return false;
  // Two gxct_fail_next calls for one name give a count of 2, so the next two takes fail and the
  // third finds no entry.
  if (--it->second == 0) c.failures.erase(it);
  return true;
}

int TakeLoginAnswer(const std::string& server, const std::string& user) {
  auto& c = State();
  std::lock_guard lock(c.mu);
  auto it = c.logins.find({server, user});
  if (it == c.logins.end()) return 0;
  int answer = it->second.first;
  if (--it->second.second <= 0) c.logins.erase(it);
  return answer;
}

std::vector<CS_SERVERMSG> TakeScriptedServerMessages(const std::string& server) {
  auto& c = State();
  std::lock_guard lock(c.mu);
  std::vector<CS_SERVERMSG> out;
  // The swap empties the queue, so a message is delivered once, to whichever server asks first.
  // The server name is filled in below because it is unknown when the message is scripted.
  out.swap(c.server_messages);
  for (auto& m : out) {
    size_t n = std::min(server.size(), sizeof m.svrname - 1);
    std::memcpy(m.svrname, server.data(), n);
    m.svrname[n] = '\0';
    m.svrnlen = static_cast<CS_INT>(n);
  }
  return out;
}

bool IsDisconnected(const std::string& server, const std::string& user) {
  auto& c = State();
  std::lock_guard lock(c.mu);
  return !c.disconnected.empty() && c.disconnected.count({server, user}) > 0;
}

void LogSent(const std::string& text) {
  auto& c = State();
  std::lock_guard lock(c.mu);
  // Dropping the oldest text shifts the indexes that gxct_sent_text uses down by one.
  if (c.sent.size() == kSentLogLimit) c.sent.pop_front();
  c.sent.push_back(text);
}

}  // namespace gxct

using gxct::State;

extern "C" void gxct_script_login(const char* server, const char* user, int answer, int times) {
  if (!server || !user || times <= 0) return;
  auto& c = State();
  std::lock_guard lock(c.mu);
  // A second script for the same login replaces the answer and the remaining count.
  c.logins[{server, user}] = {answer, times};
}

extern "C" void gxct_script_server_message(CS_INT number, CS_INT severity, const char* text) {
  auto& c = State();
  std::lock_guard lock(c.mu);
  c.server_messages.push_back(gxct::MakeServerMessage(number, severity, text ? text : "", ""));
}

extern "C" void gxct_script_disconnect(const char* server, const char* user) {
  if (!server || !user) return;
  auto& c = State();
  std::lock_guard lock(c.mu);
  c.disconnected.insert({server, user});
}

extern "C" void gxct_fail_next(const char* call) {
  if (!call) return;
  auto& c = State();
  std::lock_guard lock(c.mu);
  ++c.failures[call];
}

extern "C" CS_INT gxct_sent_count(void) {
  auto& c = State();
  std::lock_guard lock(c.mu);
  return static_cast<CS_INT>(c.sent.size());
}

extern "C" CS_INT gxct_sent_text(CS_INT index, char* buffer, CS_INT size) {
  auto& c = State();
  std::lock_guard lock(c.mu);
  if (index < 0 || static_cast<size_t>(index) >= c.sent.size()) return -1;
  const std::string& text = c.sent[static_cast<size_t>(index)];
  if (buffer && size > 0) {
    size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
  }
  // The full length is returned even when the copy was cut, so a caller can pass a null buffer
  // first to learn the size.
  return static_cast<CS_INT>(text.size());
}

extern "C" void gxct_reset(void) {
  auto& c = State();
  std::lock_guard lock(c.mu);
  c.failures.clear();
  c.logins.clear();
  c.server_messages.clear();
  c.sent.clear();
  c.disconnected.clear();
}

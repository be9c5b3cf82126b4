// The process-wide state of one compiler run, held in one Session: switches,
// parser, output streams, indentation, the printer's column and the nine
// generated-file name slots. The documented globals (theSwitches, theParser,
// indent, g_pMsgDB) answer the active session's members, so a library can run
// one session after another in the same process.
#pragma once

#include <array>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "diag/pretty_print.h"
#include "driver/switches.h"
#include "gen/output_file.h"
#include "gx/msgdb.h"

namespace tidl {

class OMLParser;
class AncestryAnswers;

// The output-file slots. An open operation creates the file in its slot;
// generators write only through a slot that is set; closing resets it. A
// file dropped without being closed leaves nothing behind (OutputFile).
struct OutputStreams {
  std::unique_ptr<OutputFile> dcMIDL, dcSkeleton, dcTIDL, dcGxr, dcGxm, dcJavaConst;
  std::unique_ptr<OutputFile> dcModuleSource, dcModuleHeader, dcCppHdrDLMBase, dcCppHdrDLMStub;
  std::unique_ptr<OutputFile> dcCIDL, dcJavaWrap;
  void CloseAll();
};

class Session {
 public:
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The active session; a process that never activated one gets a default.
  static Session& Current();
  // The active session or null, for code that must not create one.
  static Session* Active();

  std::unique_ptr<GlobalSwitches> switches;
  std::unique_ptr<OMLParser> parser;
  IGXMsgDB* msgDB;
  OutputStreams streams;
  C_Indent indent;
  int printColumn = 0;  // characters printed on the current console line
  // The inheritance answers of the phase running, null outside one
  // (elements/ancestry.h).
  std::unique_ptr<AncestryAnswers> ancestry;

  // The bean rules' general sentences, each printed once per run: the
  // ejbCreate and ejbPostCreate return warnings, the entity home's methods
  // other than create and finders, the marshallability warning.
  struct BeanSentences {
    bool ejbCreateReturn = false;
    bool ejbPostCreateReturn = false;
    bool entityHomeMethods = false;
    bool marshallability = false;
  } beanSentences;

  // Records a generated-file name in the first of the nine free slots; when
  // all are taken the name is dropped.
  void setGStr(std::string name);
  void clearGStrs();
  // Slot 0 to 8, null when empty.
  const char* gStr(int slot) const;

  // Files written for the input file being compiled: removed when that file
  // is abandoned, kept when it succeeds.
  void AddOutputFile(std::string path);
  // A complete output still under its temporary name: renamed to `target`
  // when the input file succeeds, removed when it is abandoned, so a failed
  // file leaves every earlier output as it was.
  void AddPendingOutput(std::string temporary, std::string target);
  // A private directory of the input file's work, removed with whatever
  // is left in it once the outputs are kept or discarded.
  void AddPendingDirectory(std::string path);
  // Renames the pending outputs into place; false (and 0x80390009 for the
  // file) when one cannot be.
  bool KeepOutputs();
  void DiscardOutputs();

  // Claims the generated file `target` for the element at `place`: each
  // file is written once per run. When an earlier element of the run
  // claimed it, answers that one's place. The claims of an input file that
  // fails are released with its outputs (DiscardOutputs). A file claimed
  // with a `shared` kind may be claimed again with the same kind (the
  // later text then stays): the README files of a project tree.
  const std::string* ClaimOutputFile(const std::string& target, std::string place, const char* shared = nullptr);
  // Whether `target` is claimed already, by a writer sharing `shared`.
  bool IsClaimed(const std::string& target, const char* shared) const;

  // Told of every model element that ends while this session is active
  // (the object-model module forgets its wrappers' elements with it); null:
  // nobody listens.
  void (*tokenGone)(void* listener, const void* token) = nullptr;
  void* tokenGoneListener = nullptr;

 private:
  friend class SessionScope;
  void ReleaseClaims();
  // The claims' key of a target: its absolute, normal name.
  static std::string ClaimKey(const std::string& target);
  std::array<std::optional<std::string>, 9> m_gStrs;
  std::vector<std::string> m_outputFiles;
  std::vector<std::pair<std::string, std::string>> m_pendingOutputs;
  std::vector<std::string> m_pendingDirectories;
  void RemovePendingDirectories();
  struct Claim {
    std::string place;  // "file (line)" of the element that wrote it
    const char* shared;
  };
  std::map<std::string, Claim> m_claims;  // by file
  std::vector<std::string> m_newClaims;         // those of the input file being compiled
};

// Makes a new session active until the scope ends; the previous one is then
// active again.
class SessionScope {
 public:
  SessionScope();
  ~SessionScope();
  SessionScope(const SessionScope&) = delete;
  SessionScope& operator=(const SessionScope&) = delete;
  Session& session() { return *m_session; }

 private:
  std::unique_ptr<Session> m_session;
  Session* m_previous;
};

// Makes an existing session active until the scope ends; the previous one
// is then active again. The object-model module keeps one session per parser
// object and makes it active for each call.
class SessionUse {
 public:
  explicit SessionUse(Session& session);
  ~SessionUse();
  SessionUse(const SessionUse&) = delete;
  SessionUse& operator=(const SessionUse&) = delete;

 private:
  Session* m_previous;
};

inline GlobalSwitches* theSwitches() { return Session::Current().switches.get(); }
inline OMLParser* theParser() { return Session::Current().parser.get(); }
inline C_Indent& indent() { return Session::Current().indent; }
inline IGXMsgDB* g_pMsgDB() { return Session::Current().msgDB; }
inline void setGStr(std::string name) { Session::Current().setGStr(std::move(name)); }
inline void clearGStrs() { Session::Current().clearGStrs(); }

}  // namespace tidl

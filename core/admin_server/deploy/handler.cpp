/*
 * Maps an action and a file type to a command or a function, runs it on a file, and answers
 * logical-name and jar-path queries from the same configuration tree. The constructor opens the
 * sub-keys and loads the stored templates into the table; later registrations go into that table
 * too. Templates are split and checked when they are registered, so processing a file only has to
 * look up the entry, fill in the words and wait for the program.
 */
#include "handler.h"

#include <sys/wait.h>

#include <cctype>
#include <cstring>

#include "deploy_messages.h"
#include "manifest_lexer.h"
#include "run_program.h"
#include "tas_state.h"

namespace gx::tas::deploy {

std::unique_ptr<Handler> fileHandler;

namespace {

constexpr char kDeploymentKey[] = "SOFTWARE\\Brevanta\\Application Server\\4.0\\Deployment";
constexpr char kHandlerKey[] = "SOFTWARE\\Brevanta\\Application Server\\4.0\\Deployment\\Handler";
constexpr char kLogicalNameKey[] = "SOFTWARE\\Brevanta\\Application Server\\4.0\\Deployment\\LogicalName";
constexpr char kJarListKey[] = "SOFTWARE\\Brevanta\\Application Server\\4.0\\Deployment\\JarList";
constexpr char kProductKey4[] = "SOFTWARE\\Brevanta\\Application Server\\4.0";
constexpr char kDocRootKey[] = "SOFTWARE\\Brevanta\\Application Server\\4.0\\CCS0\\HTTPAPI";

// An empty pointer is the failure result, and the methods test for it before using a key. A null
// root ends here too, so a Handler without configuration can still hold handlers registered from
// code.
GXPtr<IGXGDSKey> OpenOrCreate(IGXGDSKey* root, const char* path, const char* className) {
  GXPtr<IGXGDSKey> key;
  if (!root) return key;
  if (root->GetSubKey(path, key.put()) != GX_OK || !key) {
    key.reset();
    if (root->CreateSubKey(path, className, 0, key.put()) != GX_OK) key.reset();
  }
  return key;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A text value of `key` into a field of kFieldBytes; false without one.
bool ReadText(IGXGDSKey* key, const char* name, char* out) {
  if (!key) return false;
  unsigned long type = 0, size = kFieldBytes;
  if (key->GetValue(name, &type, out, &size) != GX_OK || type != GX_GDS_TYPE_TEXT) return false;
  // Makes a value that fills the whole field end inside it.
  out[kFieldBytes - 1] = '\0';
  return true;
}

// `out` must hold kLineMax + 1 bytes: up to 1535 characters and the zero.
void CopyOut(char* out, const std::string& text) {
  const size_t n = std::min(text.size(), kLineMax);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

std::string Joined(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& w : words) line += (line.empty() ? "" : " ") + w;
  return line;
}

}  // namespace

void UpperCase(char* text) {
  for (; text && *text; ++text) *text = static_cast<char>(std::toupper(static_cast<unsigned char>(*text)));
}

std::string HandlerKey(const char* action, const char* type) {
  // "install" and "exe" give "INSTALL:EXE". The bound covers both names and the colon: 60 and 39
  // characters make 100 and are refused. An empty result cannot be mistaken for a key, because a
  // key holds at least the colon.
  std::string key = std::string(action ? action : "") + ":" + (type ? type : "");
  if (key.size() > kHandlerKeyMax) return {};
  UpperCase(key.data());
  return key;
}

// Quotes group characters within a word and do not end it: cp "a b"c %s gives the three words cp,
// a bc and %s. The other kind of quote inside a quoted part is an ordinary character.
bool SplitTemplate(const std::string& text, std::vector<std::string>* words, unsigned long* problem) {
  words->clear();
  std::string word;
  bool inWord = false, spliced = false;
  char quote = 0;
  for (char c : text) {
    if (quote) {
      if (c == quote) {
        quote = 0;
      } else {
        word += c;
      }
    } else if (c == '\'' || c == '"') {
      quote = c;
      // Set by the quote itself, so that '' yields an empty word instead of nothing.
      inWord = true;
    } else if (IsBlank(c)) {
      if (inWord) words->push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (quote) {
    *problem = MSG_DEPLOY_TEMPLATE_QUOTE;
    return false;
  }
  if (inWord) words->push_back(word);
  // Runs on the finished words, when the quotes are gone: a quoted "%s" counts as the plain word,
  // while %s.bak is refused.
  for (const std::string& w : *words) spliced = spliced || (w != "%s" && w.find("%s") != std::string::npos);
  if (spliced) {
    *problem = MSG_DEPLOY_TEMPLATE_SPLICED;
    return false;
  }
  if (words->empty()) {
    *problem = MSG_DEPLOY_TEMPLATE_EMPTY;
    return false;
  }
  return true;
}

std::vector<std::string> CommandFor(const std::vector<std::string>& words, const std::string& destination,
                                    const std::string& argument) {
  std::vector<std::string> argv;
  for (const std::string& w : words) {
    if (w != "%s") {
      argv.push_back(w);
      continue;
    }
    // The destination goes in whole, blanks included, and only the argument is split. Words cp and
    // %s with destination "/a b" and argument "x  y" give cp, /a b, x, y. Quotes in the argument
    // have no special meaning here.
    argv.push_back(destination);
    std::string part;
    // The blank added at the end flushes the last part, so no extra step is needed after the loop.
    for (char c : argument + " ") {
      if (!IsBlank(c)) {
        part += c;
      } else if (!part.empty()) {
        argv.push_back(part);
        part.clear();
      }
    }
  }
  return argv;
}

Handler::Handler(IGXGDSKey* root) : m_root(GXPtr<IGXGDSKey>::Share(root)) {
  m_deployment = OpenOrCreate(root, kDeploymentKey, "Deployment");
  m_handlers = OpenOrCreate(root, kHandlerKey, "Deployment Handlers");
  m_logicalNames = OpenOrCreate(root, kLogicalNameKey, "Deployment Logical Names");
  m_jarList = OpenOrCreate(root, kJarListKey, "Deployed Jar Files");
  if (m_handlers) LoadHandlers();
  // Only opened, never created: this class just reads AppPath from it.
  if (root && (root->GetSubKey(kProductKey4, m_product.put()) != GX_OK)) m_product.reset();
}

// Walks two levels: each sub-key is an action, and each text value in it is a file type with its
// template. An unusable entry is passed over and the walk goes on; an enumeration result other
// than success or "too small" ends the level it occurs on.
void Handler::LoadHandlers() {
  // Names of up to 99 characters: a longer one is logged and skipped.
  constexpr unsigned long kNameBuffer = 4096;
  for (unsigned long i = 0;; ++i) {
    char action[kNameBuffer] = {};
    unsigned long size = sizeof action;
    const HRESULT hr = m_handlers->EnumSubKeys(i, action, &size);
    // `continue` still advances the index, so one oversized name does not hide the entries after
    // it.
    if (hr == GXE_GDS_TOOSMALL) {
      TasLog(MSG_DEPLOY_HANDLER_NAME_LONG, GX_SEV_WARNING, "(an action name of more than 4095 characters)");
      continue;
    }
    if (hr != GX_OK) break;
    if (std::strlen(action) > kHandlerKeyMax) {
      TasLog(MSG_DEPLOY_HANDLER_NAME_LONG, GX_SEV_WARNING, action);
      continue;
    }
    GXPtr<IGXGDSKey> sub;
    if (m_handlers->GetSubKey(action, sub.put()) != GX_OK || !sub) continue;
    for (unsigned long v = 0;; ++v) {
      char type[kNameBuffer] = {};
      char data[kFieldBytes] = {};
      unsigned long nameSize = sizeof type, valueType = 0, dataSize = sizeof data;
      const HRESULT got = sub->EnumValues(v, type, &nameSize, &valueType, data, &dataSize);
      if (got == GXE_GDS_TOOSMALL) {
        // A name or template past its bounds.
        nameSize = sizeof type;
        // The first call does not tell which buffer was too small. Asking again for the name alone
        // settles it: if that works and the name is within bounds, the template was the long part.
        if (sub->EnumValues(v, type, &nameSize, nullptr, nullptr, nullptr) == GX_OK && std::strlen(type) <= kHandlerKeyMax)
          TasLog(MSG_DEPLOY_TEMPLATE_LONG, GX_SEV_WARNING, action, type);
        else
          TasLog(MSG_DEPLOY_HANDLER_NAME_LONG, GX_SEV_WARNING, action);
        continue;
      }
      if (got != GX_OK) break;
      if (valueType != GX_GDS_TYPE_TEXT) continue;
      data[kFieldBytes - 1] = '\0';
      // Two names may fit singly and still be too long together: 50 and 50 characters with the
      // colon make 101.
      if (std::strlen(type) > kHandlerKeyMax || HandlerKey(action, type).empty()) {
        TasLog(MSG_DEPLOY_HANDLER_NAME_LONG, GX_SEV_WARNING, (std::string(action) + ":" + type).c_str());
        continue;
      }
      // Two values giving one key (configurations that compare names in
      // case): the first enumerated stays.
      if (!Find(action, type)) Register(action, type, data);
    }
  }
}

// Replaces an entry with the same key, unlike loading, which keeps the first. The table is touched
// only after the checks have passed, so a refused template leaves the earlier entry in force.
HRESULT Handler::Register(const char* action, const char* type, const char* commandTemplate) {
  const std::string key = HandlerKey(action, type);
  if (key.empty()) {
    TasLog(MSG_DEPLOY_HANDLER_NAME_LONG, GX_SEV_WARNING, (std::string(action) + ":" + type).c_str());
    return GXE_DEPLOY_FAILED;
  }
  HandlerElement element;
  element.text = commandTemplate ? commandTemplate : "";
  unsigned long problem = 0;
  if (element.text.size() > kLineMax) {
    TasLog(MSG_DEPLOY_TEMPLATE_LONG, GX_SEV_WARNING, action, type);
    return GXE_DEPLOY_FAILED;
  }
  if (!SplitTemplate(element.text, &element.words, &problem)) {
    TasLog(problem, GX_SEV_WARNING, action, type);
    return GXE_DEPLOY_FAILED;
  }
  m_table[key] = std::move(element);
  return GX_OK;
}

// Shares the table with the templates, so a function takes the place of a template with the same
// key, and the reverse.
HRESULT Handler::Register(const char* action, const char* type, HandlerFunction function) {
  const std::string key = HandlerKey(action, type);
  if (key.empty() || !function) return GXE_DEPLOY_FAILED;
  HandlerElement element;
  element.kind = 2;
  element.function = function;
  m_table[key] = std::move(element);
  return GX_OK;
}

// The pointer leads into m_table. Adding other keys does not move the element, but registering the
// same key again rewrites it in place. A key that is too long is reported like an unknown one,
// with null.
const HandlerElement* Handler::Find(const char* action, const char* type) const {
  const std::string key = HandlerKey(action, type);
  auto it = key.empty() ? m_table.end() : m_table.find(key);
  return it == m_table.end() ? nullptr : &it->second;
}

HRESULT Handler::ProcessFile(const char* action, const char* type, const char* destination, const char* argument,
                             const std::string& dir) {
  const std::string dest = destination ? destination : "", arg = argument ? argument : "";
  const std::string file = arg.empty() ? dest : dest + " " + arg;
  TasLog(MSG_DEPLOY_PROCESS_FILE, GX_SEV_INFO, action, type, file);
  const HandlerElement* element = Find(action, type);
  // Having no handler is normal and counts as success; the file then needs no further step.
  if (!element) return GX_OK;
  // Must come before the command is built, since a function's element has no words. Note the
  // argument order: type, file, action. `file` is the destination, followed by a blank and the
  // argument if there is one.
  if (element->kind == 2) return element->function(type, file.c_str(), action);
  const std::vector<std::string> argv = CommandFor(element->words, dest, arg);
  TasLog(MSG_DEPLOY_RUN_HANDLER, GX_SEV_INFO, Joined(argv));
  int status = 0;
  if (const int error = RunProgram(argv, dir, &status); error != 0) {
    // argv[0] exists because SplitTemplate refuses a template without words and CommandFor adds at
    // least one argument for each word.
    TasLog(MSG_DEPLOY_COMMAND_NOT_STARTED, GX_SEV_ERROR, argv[0], error);
    return GXE_DEPLOY_FAILED;
  }
  // WEXITSTATUS means something only after a normal exit, so WIFEXITED is tested first. A command
  // ended by a signal therefore counts as failed, as does exit status 3.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? GX_OK : GXE_DEPLOY_FAILED;
}

// A configured value wins over the two built-in names. It is looked up with the name as written,
// while the built-in names match in any case, so bas_approot works too.
HRESULT Handler::GetLogicalNameValue(const char* name, char* out) const {
  const std::string n = name ? name : "";
  std::string upper = n;
  UpperCase(upper.data());
  if (ReadText(m_logicalNames.get(), n.c_str(), out)) return GX_OK;
  if (upper == "BAS_APPROOT" && ReadText(m_product.get(), "AppPath", out)) return GX_OK;
  if (upper == "WWW_DOCROOT" && m_root) {
    GXPtr<IGXGDSKey> docRoot;
    if (m_root->GetSubKey(kDocRootKey, docRoot.put()) == GX_OK && docRoot &&
        GXGDSGetKeyValueString(docRoot.get(), "PATH", out, kFieldBytes) == GX_OK)
      return GX_OK;
  }
  // Also overwrites anything a failed read above may have left in the field.
  CopyOut(out, n);
  return GX_OK;
}

HRESULT Handler::GetJarPath(char* out) const {
  // `out` is not written on this path, whereas a failed read below empties it, so go by the result
  // first.
  if (!m_deployment) return GXE_DEPLOY_FAILED;
  unsigned long type = 0, size = kJarPathBytes;
  if (m_deployment->GetValue("JarPath", &type, out, &size) != GX_OK || type != GX_GDS_TYPE_TEXT) {
    out[0] = '\0';
    return GXE_DEPLOY_FAILED;
  }
  out[kJarPathBytes - 1] = '\0';
  return GX_OK;
}

HRESULT Handler::SetJarPath(const char* path) {
  if (!m_deployment || !path) return GXE_DEPLOY_FAILED;
  // The stored length counts the zero: "/jars" is written as 6 bytes.
  return m_deployment->SetValue("JarPath", GX_GDS_TYPE_TEXT, path, static_cast<unsigned long>(std::strlen(path) + 1)) ==
                 GX_OK
             ? GX_OK
             : GXE_DEPLOY_FAILED;
}

// The archive's name is the value's name and the number 1 only a mark, so the list is read by its
// value names.
HRESULT Handler::AddJarFile(const char* archive) {
  if (!m_jarList || !archive) return GXE_DEPLOY_FAILED;
  const uint32_t one = 1;
  return m_jarList->SetValue(archive, GX_GDS_TYPE_NUMBER, &one, sizeof one) == GX_OK ? GX_OK : GXE_DEPLOY_FAILED;
}

HRESULT Handler::RemoveJarFile(const char*) { return GX_OK; }

// Makes the registry even when the configuration root cannot be had; it then starts with an empty
// table. A second call would destroy the first registry, along with elements obtained from Find.
void MakeFileHandler() {
  GXPtr<IGXGDSKey> root;
  if (GXGDSGetLocalRoot(root.put()) != GX_OK) root.reset();
  fileHandler = std::make_unique<Handler>(root.get());
}

}  // namespace gx::tas::deploy

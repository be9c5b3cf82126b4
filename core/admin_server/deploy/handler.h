// The deployment registry below ...\4.0\Deployment: the handlers (per
// action name and file type a command template, or a function), the
// logical names that manifests use in double-quoted values, the archive
// path setting "JarPath" and the list of deployed archives. One instance,
// `fileHandler`, lives from start-up to the end of the process.
//
// A command template is split into words once, when it is loaded: blanks
// separate words, single or double quotes group one (no other shell
// syntax exists). The word "%s" stands for the destination (one argument)
// followed by each blank-separated word of the block's Argument; a template
// without it runs as written, and one in which "%s" is part of a longer word
// is refused. Commands run without a shell and are waited for.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gx/gds.h"
#include "gx/ptr.h"
#include "gx/types.h"

namespace gx::tas::deploy {

inline constexpr size_t kHandlerKeyMax = 99;  // sub-key and value names, handler keys
inline constexpr size_t kJarPathBytes = 100;

using HandlerFunction = HRESULT (*)(const char* type, const char* file, const char* action);

// The words of a command template; false (with *problem one of the
// messages MSG_DEPLOY_TEMPLATE_*) when it cannot be used.
bool SplitTemplate(const std::string& text, std::vector<std::string>* words, unsigned long* problem);
// The command line of `words` for a file: each "%s" word becomes the
// destination and the words of `argument`.
std::vector<std::string> CommandFor(const std::vector<std::string>& words, const std::string& destination,
                                    const std::string& argument);

struct HandlerElement {
  int kind = 1;  // 1: command template, 2: function
  HandlerFunction function = nullptr;
  std::string text;                // the template as configured
  std::vector<std::string> words;  // its words
};

class Handler {
 public:
  explicit Handler(IGXGDSKey* root);
  Handler(const Handler&) = delete;
  Handler& operator=(const Handler&) = delete;

  // Runs the handler of (action, type) on an installed file (a command in
  // `dir`, empty: this process's directory): 0 when there is none or it
  // ended well; GXE_DEPLOY_FAILED when its command could not start or ended
  // with a nonzero status; a function's own result.
  HRESULT ProcessFile(const char* action, const char* type, const char* destination, const char* argument,
                      const std::string& dir = {});
  HRESULT Register(const char* action, const char* type, const char* commandTemplate);
  HRESULT Register(const char* action, const char* type, HandlerFunction function);
  // The value of a logical name into `out` (1536 bytes): the LogicalName
  // key's value, BAS_APPROOT (the product key's AppPath), WWW_DOCROOT
  // (CCS0\HTTPAPI PATH), else the name itself. Always 0.
  HRESULT GetLogicalNameValue(const char* name, char* out) const;
  HRESULT GetJarPath(char* out) const;  // kJarPathBytes
  HRESULT SetJarPath(const char* path);
  HRESULT AddJarFile(const char* archive);
  HRESULT RemoveJarFile(const char* archive);  // the list stays as it is
  // Still owned by the Handler.
  IGXGDSKey* GetJarListKey() const { return m_jarList.get(); }
  const HandlerElement* Find(const char* action, const char* type) const;

 private:
  void LoadHandlers();

  std::map<std::string, HandlerElement> m_table;
  GXPtr<IGXGDSKey> m_root, m_deployment, m_handlers, m_logicalNames, m_jarList, m_product;
};

// "ACTION:TYPE" in upper case; empty when longer than kHandlerKeyMax.
std::string HandlerKey(const char* action, const char* type);
void UpperCase(char* text);

// The process-wide registry, made by InitCommon over the configuration's
// root (MakeFileHandler).
extern std::unique_ptr<Handler> fileHandler;
void MakeFileHandler();

}  // namespace gx::tas::deploy

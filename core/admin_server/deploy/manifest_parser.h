// The blocks of a deployment manifest and their parser: a manifest is
// blocks (STARTDESCRIPTION or STARTDIRECTIVE ... ENDDESCRIPTION or
// ENDDIRECTIVE) of directives `Name <separator> 'value'` or "value"; double
// quoted values have their logical names ${NAME} replaced. Diagnostics go
// to the event log and, as "10 " (warning) or "50 " (error) lines, to the
// requester's output.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "deploy_messages.h"
#include "manifest_lexer.h"

namespace gx::tas::deploy {

// At most this many blocks in a manifest and directives in a block.
inline constexpr size_t kMaxBlocks = 10000;
inline constexpr size_t kMaxDirectives = 256;

// One directive: name and value (each at most kLineMax characters).
struct FileDirectiveEl {
  std::string name, value;
};

// One block of a manifest: its directives by name (exactly as written);
// a directive given twice keeps its last value.
class FileDirectiveMap {
 public:
  HRESULT AddElementDef(const char* name, const char* value);
  // The value of the directive `name` into `out` (kFieldBytes); GXE_DEPLOY_FAILED
  // without one.
  HRESULT GetElementDef(const char* name, char* out) const;
  const std::map<std::string, FileDirectiveEl>& Elements() const { return m_elements; }

 private:
  std::map<std::string, FileDirectiveEl> m_elements;
};

// One manifest: its blocks in the order of the manifest's text.
class JarManifestMap {
 public:
  HRESULT AddDirectiveDef(std::unique_ptr<FileDirectiveMap> block);
  const std::map<size_t, std::unique_ptr<FileDirectiveMap>>& Blocks() const { return m_blocks; }

 private:
  std::map<size_t, std::unique_ptr<FileDirectiveMap>> m_blocks;
};

// The parser, after a block start / after a directive's name / its value.
HRESULT GXDMLParseDescription(GXDMLFlexLexer* lexer, JarManifestMap* manifest, UserData* ud);
HRESULT GXDMLParseSymbol(GXDMLFlexLexer* lexer, FileDirectiveMap* block, UserData* ud);
HRESULT GXDMLParseRHS(GXDMLFlexLexer* lexer, const char* name, FileDirectiveMap* block, UserData* ud);
// The top level: blocks until the end of the input. GXE_DEPLOY_FAILED at
// the first syntax error (the manifest is then not used).
HRESULT GXDMLParseBlocks(GXDMLFlexLexer* lexer, JarManifestMap* manifest, UserData* ud);

// Diagnostics (event log entries of severity 1): a warning ("10 name:line:  text"), an error, a syntax
// error ("50 name:line:  text", the log entry with the current token),
// and a fatal error ("50 text").
void yywarn(FlexLexer* lexer, unsigned long id, UserData* ud);
void yyerr(FlexLexer* lexer, unsigned long id, UserData* ud);
void yyerror(FlexLexer* lexer, unsigned long id, UserData* ud);
void FatalError(unsigned long id, UserData* ud);

// `in` to `out` (kFieldBytes) with every ${name} replaced by its value
// (ud->handler's logical names; without a handler, or for a name defined
// nowhere, the name itself); an unclosed ${ stays as written. A result
// longer than kLineMax is cut, with warning 0x801F0131.
void LogicalNameReplacement(FlexLexer* lexer, const char* in, char* out, UserData* ud);

}  // namespace gx::tas::deploy

/*
 * Turns the lexer's tokens into blocks of directives by recursive descent, one function each for
 * the top level, a block, a directive and its value. The UserData passed through the calls carries
 * the token text, the line number, the diagnostic count and the reply. When a nested function
 * fails, its callers add their own message, so one syntax error can give several lines. A block
 * joins the manifest only once its end token has been read.
 */
#include "manifest_parser.h"

#include <cstdio>
#include <cstring>

#include "handler.h"
#include "tas_state.h"

namespace gx::tas::deploy {
namespace {

// Copies `text` into a field of kFieldBytes, cut at kLineMax; true when
// it fitted.
bool CopyField(char* field, const char* text) {
  const size_t length = std::strlen(text);
  const size_t kept = std::min(length, kLineMax);
  std::memcpy(field, text, kept);
  field[kept] = '\0';
  return kept == length;
}

std::string Text(unsigned long id) { return GXMsgText(g_tas.msgDB.get(), id); }

// Whether one more diagnostic of this manifest is reported; the first one
// past the bound says the rest are left out.
bool Reported(UserData* ud) {
  // Warnings, errors and syntax errors share this one count.
  if (ud->diagnostics < kMaxDiagnostics) {
    ++ud->diagnostics;
    return true;
  }
  // The count steps once more, to kMaxDiagnostics + 1, which marks the notice as given. After that
  // neither test holds and diagnostics are dropped silently.
  if (ud->diagnostics == kMaxDiagnostics) {
    ++ud->diagnostics;
    TasLog(MSG_DEPLOY_DIAGNOSTICS_CUT, GX_SEV_INFO, ud->manifestName);
    if (ud->reply) ud->reply->AppendString("10 " + GXMsgText(g_tas.msgDB.get(), MSG_DEPLOY_DIAGNOSTICS_CUT, ud->manifestName));
  }
  return false;
}

void LineDiagnostic(const char* kind, unsigned long logId, unsigned long id, UserData* ud) {
  if (!Reported(ud)) return;
  const std::string text = Text(id);
  TasLog(logId, GX_SEV_INFO, ud->manifestName, static_cast<long>(ud->lineNumber), text);
  if (ud->reply)
    ud->reply->AppendString(std::string(kind) + ud->manifestName + ":" + std::to_string(ud->lineNumber) + ":  " + text);
}

}  // namespace

UserData::UserData(const char* name, DeployOutput* output, Handler* names)
    : reply(output), textEnd(textBuffer + kLineMax), textPos(textBuffer), handler(names) {
  CopyField(manifestName, name ? name : "");
  tokenText[0] = textBuffer[0] = '\0';
}

HRESULT FileDirectiveMap::AddElementDef(const char* name, const char* value) {
  FileDirectiveEl& el = m_elements[name];
  el.name = name;
  el.value = value;
  return GX_OK;
}

HRESULT FileDirectiveMap::GetElementDef(const char* name, char* out) const {
  auto it = m_elements.find(name);
  if (it == m_elements.end()) return GXE_DEPLOY_FAILED;
  CopyField(out, it->second.value.c_str());
  return GX_OK;
}

HRESULT JarManifestMap::AddDirectiveDef(std::unique_ptr<FileDirectiveMap> block) {
  // Numbers run 0, 1, 2 and so on, which makes the map's order the order of the text. rbegin() may
  // not be read on an empty map, hence the test.
  const size_t next = m_blocks.empty() ? 0 : m_blocks.rbegin()->first + 1;
  m_blocks.emplace(next, std::move(block));
  return GX_OK;
}

void yywarn(FlexLexer*, unsigned long id, UserData* ud) {
  LineDiagnostic("10 ", MSG_DEPLOY_WARNING_LOG, id, ud);
}

void yyerr(FlexLexer*, unsigned long id, UserData* ud) { LineDiagnostic("50 ", MSG_DEPLOY_ERROR_LOG, id, ud); }

void yyerror(FlexLexer* lexer, unsigned long id, UserData* ud) {
  if (!Reported(ud)) return;
  const std::string text = Text(id);
  // The token's text as the log shows it: cut like every field.
  std::string token(lexer && lexer->YYText() ? lexer->YYText() : "", 0,
                    lexer ? std::min<size_t>(static_cast<size_t>(lexer->YYLeng()), kLineMax) : 0);
  TasLog(MSG_DEPLOY_SYNTAX_LOG, GX_SEV_INFO, ud->manifestName, static_cast<long>(ud->lineNumber), text, token);
  if (ud->reply)
    ud->reply->AppendString("50 " + std::string(ud->manifestName) + ":" + std::to_string(ud->lineNumber) + ":  " + text);
}

// Does not pass through Reported, so it still gets out after the bound is reached. It carries no
// manifest name or line number.
void FatalError(unsigned long id, UserData* ud) {
  TasLog(id, GX_SEV_INFO);
  if (ud->reply) ud->reply->AppendString("50 " + Text(id));
}

// Works in a single pass: with A standing for /opt, "${A}/lib" becomes "/opt/lib", and a ${ inside
// an inserted value is not replaced again. The result is built apart from `out`, so `in` and `out`
// may be the same field.
void LogicalNameReplacement(FlexLexer* lexer, const char* in, char* out, UserData* ud) {
  std::string result;
  for (const char* p = in;;) {
    const char* open = std::strstr(p, "${");
    if (!open) {
      result += p;
      break;
    }
    result.append(p, open);
    // The first closing brace ends the name, so "${a${b}" asks for the name "a${b".
    const char* close = std::strchr(open + 2, '}');
    if (!close) {
      result += open;
      break;
    }
    const std::string name(open + 2, close);
    char value[kFieldBytes] = {};
    if (ud->handler) {
      ud->handler->GetLogicalNameValue(name.c_str(), value);
    } else {
      CopyField(value, name.c_str());
    }
    result += value;
    p = close + 1;
    // The rest would be cut anyway, and stopping here keeps the string from growing with the
    // number of names. The result is already over the bound, so the copy below still gives the
    // warning.
    if (result.size() > kLineMax) break;
  }
  if (!CopyField(out, result.c_str())) yywarn(lexer, MSG_DEPLOY_TEXT_TOO_LONG, ud);
}

HRESULT GXDMLParseRHS(GXDMLFlexLexer* lexer, const char* name, FileDirectiveMap* block, UserData* ud) {
  const int token = lexer->yylex(ud);
  if (token != kTokenSingleQuoted && token != kTokenDoubleQuoted) return GXE_DEPLOY_FAILED;
  // The token text is copied into the block here, before the next yylex call can replace it.
  return block->AddElementDef(name, ud->tokenText);
}

HRESULT GXDMLParseSymbol(GXDMLFlexLexer* lexer, FileDirectiveMap* block, UserData* ud) {
  // The name has to be saved first, because the next yylex call overwrites what YYText points to.
  char name[kFieldBytes];
  if (!CopyField(name, lexer->YYText())) yywarn(lexer, MSG_DEPLOY_TEXT_TOO_LONG, ud);
  if (lexer->yylex(ud) != kTokenSeparator) {
    yyerror(lexer, MSG_DEPLOY_SEPARATOR_EXPECTED, ud);
    return GXE_DEPLOY_FAILED;
  }
  if (GXDMLParseRHS(lexer, name, block, ud) != GX_OK) {
    yyerror(lexer, MSG_DEPLOY_VALUE_EXPECTED, ud);
    return GXE_DEPLOY_FAILED;
  }
  return GX_OK;
}

HRESULT GXDMLParseDescription(GXDMLFlexLexer* lexer, JarManifestMap* manifest, UserData* ud) {
  // The block is owned here until its end token; each error return below frees it with the
  // directives read so far.
  auto block = std::make_unique<FileDirectiveMap>();
  for (;;) {
    const int token = lexer->yylex(ud);
    if (token == kTokenBlockEnd) return manifest->AddDirectiveDef(std::move(block));
    if (token != kTokenName) {
      yyerror(lexer, MSG_DEPLOY_NAME_EXPECTED, ud);
      return GXE_DEPLOY_FAILED;
    }
    if (GXDMLParseSymbol(lexer, block.get(), ud) != GX_OK) {
      yyerror(lexer, MSG_DEPLOY_VALUE_EXPECTED, ud);
      return GXE_DEPLOY_FAILED;
    }
    // Checked after the insertion: 256 different names pass and the 257th fails. A repeated name
    // replaces its value and does not add to the count.
    if (block->Elements().size() > kMaxDirectives) {
      yyerror(lexer, MSG_DEPLOY_TOO_MANY_DIRECTIVES, ud);
      return GXE_DEPLOY_FAILED;
    }
  }
}

HRESULT GXDMLParseBlocks(GXDMLFlexLexer* lexer, JarManifestMap* manifest, UserData* ud) {
  for (;;) {
    const int token = lexer->yylex(ud);
    if (token == kTokenEnd) return GX_OK;
    // The block is parsed only if the start token was there; either failure ends in the same
    // message.
    if (token != kTokenBlockStart || GXDMLParseDescription(lexer, manifest, ud) != GX_OK) {
      yyerror(lexer, MSG_DEPLOY_BLOCK_EXPECTED, ud);
      return GXE_DEPLOY_FAILED;
    }
    // Block 10000 is accepted and block 10001 ends the parse. Blocks added before an error stay in
    // the manifest, so callers must go by the result and not by its contents.
    if (manifest->Blocks().size() > kMaxBlocks) {
      yyerror(lexer, MSG_DEPLOY_TOO_MANY_BLOCKS, ud);
      return GXE_DEPLOY_FAILED;
    }
  }
}

}  // namespace gx::tas::deploy

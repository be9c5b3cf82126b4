// A deployment action on an archive: extracted with the archive tool into
// a directory of its own below Deployment\WorkDir, listed, and every
// manifest (".dxm" entry) of it run: its blocks installed (copied to their
// destinations, the source removed), then their handlers run. Sources stay
// inside the archive's directory; destinations pass the server's path
// guard; nothing goes through a shell.
#pragma once

#include <string>

#include "deploy_output.h"
#include "manifest_parser.h"

namespace gx::tas::deploy {

// At most this many bytes of a manifest are read.
inline constexpr size_t kMaxManifestBytes = 1u << 20;

// The directory an archive's actions extract into: below WorkDir (text,
// default <BasePath>/deploy/work) the archive's file name.
std::string ArchiveWorkDir(const std::string& archive);

HRESULT GXDMLProcessAction(const std::string& archive, const std::string& action, DeployOutput* output);
HRESULT GXDMLExecuteFile(Handler* handler, const std::string& action, const std::string& path, const std::string& workDir,
                         DeployOutput* output);
HRESULT GXDMLExecuteBuffer(Handler* handler, const std::string& action, const std::string& text,
                           const std::string& workDir, DeployOutput* output);
HRESULT GXDMLParse(Handler* handler, GXDMLFlexLexer* lexer, const std::string& action, UserData* ud);
HRESULT GXDMLProcessManifest(Handler* handler, const JarManifestMap& manifest, const std::string& action, UserData* ud);
HRESULT GXDMLInstallFile(const FileDirectiveMap& block, const std::string& action, UserData* ud);
HRESULT GXDMLProcessFile(Handler* handler, const FileDirectiveMap& block, const std::string& action, UserData* ud);
// Makes the directories of the (guard-resolved, absolute) destination.
void GXDMLMakePath(const std::string& path);
// 0, or -1 with errno set.
int GXDMLCopyFile(const std::string& from, const std::string& to);
void stripTrailingBlanks(std::string* text);

}  // namespace gx::tas::deploy

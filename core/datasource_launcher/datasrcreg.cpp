// datasrcreg: starts the Java runtime launcher "jre" on the data source
// registration class, in this process's place:
//   jre -native -classpath $CLASSPATH [-DGX_ROOTDIR=...] [-DGX_BASEDIR=...]
//       [-DLD_LIBRARY_PATH=...] [-DPATH=...] <VM options> <class> <arguments>
// The caller's VM options (-nojit, -noasyncgc, -verbosegc, -noclassgc and
// every -D...) go ahead of the class name, the other arguments after it,
// each group in command-line order. Exit 1 without CLASSPATH, 255 when jre
// cannot be started.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "datasrcreg_settings.h"

namespace {

constexpr const char* kClass = "com.tavoware.eb.jndi.DataSrcReg";

bool IsVmOption(const char* argument) {
  for (const char* option : {"-nojit", "-noasyncgc", "-verbosegc", "-noclassgc"})
    if (std::strcmp(argument, option) == 0) return true;
  return std::strncmp(argument, "-D", 2) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* classPath = std::getenv(kDataSrcRegSettings[0].name);
  if (!classPath) {
    std::fputs("Invalid CLASSPATH environment setting\n", stderr);
    return 1;
  }
  std::vector<std::string> words = {"jre", "-native", "-classpath", classPath};
  for (const GXSettingRow& row : std::span(kDataSrcRegSettings).subspan(1))
    if (const char* value = std::getenv(row.name)) words.push_back(std::string("-D") + row.name + "=" + value);
  for (int i = 1; i < argc; ++i)
    if (IsVmOption(argv[i])) words.push_back(argv[i]);
  words.push_back(kClass);
  for (int i = 1; i < argc; ++i)
    if (!IsVmOption(argv[i])) words.push_back(argv[i]);
  std::vector<char*> vector;
  vector.reserve(words.size() + 1);
  for (std::string& word : words) vector.push_back(word.data());
  vector.push_back(nullptr);
  execvp("jre", vector.data());
  return 255;
}

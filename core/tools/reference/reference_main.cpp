// gxreference: writes the generated parts of docs/configuration.md and
// docs/messages.md from the setting rows and the message databases.
//
//   gxreference <source root>           writes both documents
//   gxreference --check <source root>   exits 1, naming each document that differs
#include <cstdio>
#include <cstring>
#include <fstream>

#include "reference_render.h"

namespace {

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
  if (argc != 2 && !check) {
    std::fputs("usage: gxreference [--check] <source root>\n", stderr);
    return 2;
  }
  int differ = 0;
  for (const GXReferenceDocument& document : GXMakeReference(argv[argc - 1])) {
    if (Read(document.path) == document.expected) continue;
    if (check) {
      std::fprintf(stderr, "%s is not what the code makes: run gxreference %s\n", document.path.c_str(), argv[argc - 1]);
      differ = 1;
      continue;
    }
    std::ofstream out(document.path, std::ios::binary | std::ios::trunc);
    out << document.expected;
    if (!out) {
      std::fprintf(stderr, "%s could not be written\n", document.path.c_str());
      return 1;
    }
    std::printf("wrote %s\n", document.path.c_str());
  }
  return differ;
}

// The registration operations: files fed to the registration tool treg,
// a component's servers and enabled flag, and the project registry (one
// key per project below ProjectDef, one text value per file).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gx::tas {

// "path;path;..." each fed to "treg -q" as its standard input.
void CallGXReg(const std::string& list, std::string* output);
// "{class id}=name@host[:port]=value;..." into ClassDef and ClassImp.
void CallGXRegGUID(const std::string& text, std::string* output);

// The parts of a REGISTERGUID text.
struct GuidServer {
  std::string host;
  std::string port;
  bool hasPort = false;
  std::string value;  // from the "=" on
  unsigned long flag = 0;
};
struct GuidRegistration {
  std::string classId, name;
  std::vector<GuidServer> servers;
};
// False for a text without "=" and "@" after it, or a server without "=".
bool ParseGuidRegistration(const std::string& text, GuidRegistration* out);
// "project:name=path;name=path" stored below ProjectDef.
void RegProject(const std::string& text, std::string* output);
// The number of projects, probed as the registry's indices run.
uint32_t NumRegdProjects();
// "project:name=path;..." of the project of that index, within capacity
// bytes with its zero; empty when there is none.
std::string GetRegdProject(uint32_t index, size_t capacity);
// Every a in text becomes b; the position of the last b, or npos.
size_t charReplace(std::string& text, char a, char b);
// The main engine port of this server's first instance (0 without one).
uint32_t MainEnginePort();

}  // namespace gx::tas

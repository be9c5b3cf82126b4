// The definition the interface compiler's benchmarks walk (tidl_bench's
// shape): n interfaces of 10 methods with 4 parameters each, below a base.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>

inline void WriteBenchDefinition(const std::filesystem::path& file, int n) {
  std::ofstream out(file);
  out << "interface IBase { };\n";
  char line[256];
  for (int i = 0; i < n; ++i) {
    out << "cpp_quote(\"Interface " << i << "\")\n";
    std::snprintf(line, sizeof line, "[uuid(%08X-1234-11D1-AB56-0060082DACBE), object]\n", i);
    out << line << "interface IBench" << i << " : IBase {\n";
    for (int m = 0; m < 10; ++m)
      out << "  HRESULT Method" << m << "([in] long count" << m
          << ", [in] LPSTR name, [out] long* result, [in, out] double* value);\n";
    out << "};\n\n";
  }
}

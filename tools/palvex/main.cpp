// The command-line host: shows the library's main job as far as it is built.
// For now the library's load and unload frame the version line.
#include <cstdio>
#include <cstring>

#include "base/LibraryVersion.h"

namespace {
int Usage() {
  std::fprintf(stderr, "usage: palvex [--version]\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") != 0) return Usage();
  }
  std::printf("palvex %s\n", palvex::LibraryVersion());
  std::fflush(stdout);
  return 0;
}

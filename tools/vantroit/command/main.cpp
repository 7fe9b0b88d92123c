// vantroit: builds setup packages from a project file and inspects them.
#include <cstdio>
#include <cstring>

namespace {

int Usage() {
  std::fputs("usage: vantroit build PROJECT.toml [-o OUT]\n"
             "       vantroit inspect PACKAGE\n",
             stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0) return Usage();
  std::fprintf(stderr, "vantroit: unknown command '%s'\n", argv[1]);
  return Usage();
}

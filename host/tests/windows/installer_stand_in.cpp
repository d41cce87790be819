// A Windows installer for the updater's tests: writes its arguments into the file named by
// DORAVEK_TEST_INSTALLER_MARKER, so the test sees that the verified installer was started and how.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const char* marker = std::getenv("DORAVEK_TEST_INSTALLER_MARKER");
  if (!marker) return 2;
  std::FILE* out = std::fopen(marker, "w");
  if (!out) return 3;
  for (int i = 1; i < argc; ++i) std::fprintf(out, "%s\n", argv[i]);
  std::fclose(out);
  return 0;
}

// Test helper: reports each argument with its length, framed by '<' and '>',
// then the show state (and, given "--cwd", the current folder), so a test can
// see exactly what arrived. The report goes
// to the file named by CORE_ECHO_OUT (written under a temporary name, then
// renamed, so a reader never sees a part), else to standard output. Exits
// with the code given by "--exit N", if any.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  int code = 0;
  std::string report;
  for (int i = 1; i < argc; ++i) {
    report += std::to_string(std::strlen(argv[i])) + "<" + argv[i] + ">\n";
    if (std::strcmp(argv[i], "--exit") == 0 && i + 1 < argc) code = std::atoi(argv[i + 1]);
  }
  const char* show = std::getenv("VELMORA_SHOW");
  report += std::string("show=") + (show ? show : "(unset)") + "\n";
  for (int i = 1; i < argc; ++i) {
    char folder[4096];
    if (std::strcmp(argv[i], "--cwd") == 0 && ::getcwd(folder, sizeof folder))
      report += std::string("cwd=") + folder + "\n";
  }

  const char* out = std::getenv("CORE_ECHO_OUT");
  if (out == nullptr) {
    std::fputs(report.c_str(), stdout);
    return code;
  }
  const std::string temp = std::string(out) + ".part";
  FILE* file = std::fopen(temp.c_str(), "wb");
  if (file == nullptr) return 99;
  std::fwrite(report.data(), 1, report.size(), file);
  std::fclose(file);
  std::rename(temp.c_str(), out);
  return code;
}

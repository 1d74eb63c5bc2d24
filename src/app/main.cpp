/*
 * Runs the program, passing the arguments after the program name to app::run, whose result is the
 * exit status.
 */
#include <string>
#include <vector>

#include "mcp/protocol/start.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return app::run(args);
}

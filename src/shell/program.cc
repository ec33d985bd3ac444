#include "shell/program.h"
namespace shell {
int Program::run() { return 0; }
}  // namespace shell

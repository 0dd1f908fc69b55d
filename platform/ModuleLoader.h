// The client's optional parts (web engine, sound output) live in shared modules in the program's
// module folder (beside it in a build tree), loaded the first time they are needed so that a start
// never maps their libraries.
#pragma once

class QString;

namespace platform
{

// What the module's entry function returns, or null when the module file (in dir, or in
// ModuleDirectory() when dir is empty) is missing or broken; then a warning says why. Each file is
// tried once and never unloaded: its libraries keep threads for the rest of the run.
const void* LoadModule(const QString& dir, const char* file, const char* entry);

} // namespace platform

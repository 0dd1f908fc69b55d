// The client's optional parts (web engine, sound output) live in shared modules beside the
// program, loaded the first time they are needed so that a start never maps their libraries.
#pragma once

class QString;

namespace platform
{

// What the module's entry function returns, or null when the module file (in dir, or beside the
// program when dir is empty) is missing or broken; then a warning says why. Each file is tried
// once and never unloaded: its libraries keep threads for the rest of the run.
const void* LoadModule(const QString& dir, const char* file, const char* entry);

} // namespace platform

// How the table's rows read in --help and in the man page.
#pragma once

#include "options/Namespace.h"
#include "options/OptionSpec.h"
#include "options/Program.h"

#include <vector>

namespace tolvane::options
{

// The row's help with its range, default and reload note: "TCP port. (0..65535, default 6000)".
QString Describe(const OptionSpec& spec, const Program& program);
QString HelpText(const Program& program, const std::vector<OptionSpec>& specs);
// One .TP paragraph per option that is not hidden.
QString ManOptions(const Program& program, const std::vector<OptionSpec>& specs);

} // namespace tolvane::options

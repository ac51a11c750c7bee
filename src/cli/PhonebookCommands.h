#pragma once

#include "cli/CliContext.h"

namespace hd::cli {

// phonebook read|add|delete|backup: the handset's phonebook through the program's own loader and
// write-back functions.
int RunPhonebook(CliContext& context, const std::vector<std::string>& args);
// qtx dump|write: phonebook files, offline.
int RunQtx(CliContext& context, const std::vector<std::string>& args);

}  // namespace hd::cli

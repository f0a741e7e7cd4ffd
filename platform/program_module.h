#pragma once

namespace quorvel {

// The entry point of one of the program's own modules: parts loaded only by the runs
// that need them, because the libraries behind them take longer to load than most runs
// take as a whole. A module lies beside the programs in the build tree, and in the
// modules folder once installed, which the window (in the program folder) and the tools
// (in the system's folder of programs) each find from where they are. The entry is a
// function without arguments, returned for the caller to cast. Throws
// std::runtime_error, naming what, when the module cannot be found or loaded.
void* programModuleEntry(const char* moduleName, const char* entryName, const char* what);

// The table of functions a module's entry returns.
template <typename Functions>
const Functions& programModuleFunctions(const char* moduleName, const char* entryName, const char* what) {
    return *reinterpret_cast<const Functions* (*)()>(programModuleEntry(moduleName, entryName, what))();
}

}  // namespace quorvel

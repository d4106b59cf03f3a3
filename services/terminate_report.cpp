// Shipped programs only (see tirvo_ship_program). The runtime's own handler
// for an exception nobody caught prints the exception's type, demangled, to
// the standard error, which a windowed program does not have; its demangler
// alone is some 48 KB of every program. Defining the handler here keeps the
// runtime's out of the link: this one says the same on the debugger output,
// where every other diagnostic goes (the type as the compiler names it), and
// ends the program as the runtime's does.
#include <windows.h>

#include <cstdlib>
#include <exception>
#include <typeinfo>

#include <cxxabi.h>

namespace __gnu_cxx {

void __verbose_terminate_handler() {
    static bool terminating = false;
    if (terminating) std::abort();  // a throw from what() below
    terminating = true;
    if (const std::type_info* type = abi::__cxa_current_exception_type()) {
        OutputDebugStringA("terminate called after throwing an instance of ");
        OutputDebugStringA(type->name());
        OutputDebugStringA("\n");
        try {
            throw;
        } catch (const std::exception& error) {
            OutputDebugStringA(error.what());
            OutputDebugStringA("\n");
        } catch (...) {
        }
    } else {
        OutputDebugStringA("terminate called without an active exception\n");
    }
    std::abort();
}

}  // namespace __gnu_cxx

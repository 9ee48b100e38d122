// What ends the program when an exception finds no handler or a noexcept
// function throws: abort(), as before, but without the message that
// libstdc++'s default handler writes first.
//
// That default, __gnu_cxx::__verbose_terminate_handler, prints the demangled
// name of the exception's type on the standard error stream, which a window
// program does not have, and pulls the C++ demangler and a printf
// implementation (about a fifth of the executable) into the static link for
// it. libstdc++ refers to the default by this name (as the initial terminate
// handler, and when std::set_terminate is given no handler), and the linker
// takes the definition below before it looks into the library, so the
// library's verbose one and all it needs stay out of the executable. If a
// later change pulled it in after all, the link would fail with two
// definitions of the name.

#include <cstdlib>
#include <exception>

namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

} // namespace __gnu_cxx

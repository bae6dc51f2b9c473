// What the C++ library does when it cannot go on, for this program, which throws and catches
// nothing: it ends the process at once. The library's own versions build an exception object
// and bring in the unwinder, the exception classes and the narrow string code they use (about
// 100 KB of the program file), none of which this program can use: an allocation that fails or
// an index out of range ends it either way.
#include <windows.h>

#include <cstdlib>
#include <new>

namespace {

[[noreturn]] void EndProgram() {
    // Not abort(): the C runtime's abort may show its own box and ask for a debugger.
    ::ExitProcess(ERROR_NOT_ENOUGH_MEMORY);
}

}  // namespace

namespace std {

[[noreturn]] void __throw_bad_alloc() { EndProgram(); }
[[noreturn]] void __throw_bad_array_new_length() { EndProgram(); }
[[noreturn]] void __throw_length_error(const char*) { EndProgram(); }
[[noreturn]] void __throw_logic_error(const char*) { EndProgram(); }
[[noreturn]] void __throw_out_of_range_fmt(const char*, ...) { EndProgram(); }
[[noreturn]] void __throw_bad_function_call() { EndProgram(); }

}  // namespace std

// The library's operator new throws std::bad_alloc when the heap has no room.
void* operator new(size_t size) {
    if (void* block = std::malloc(size ? size : 1)) return block;
    EndProgram();
}

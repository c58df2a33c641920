#pragma once
// Names for the frames of a crash's backtrace that lie in the program itself, read from the program
// file's own symbol table: the program exports none of its functions, so the system's backtrace texts
// name only the libraries' frames. Everything after noteProgramImage is safe inside a signal handler
// (open, pread, close; no allocation).

#include <cstddef>

namespace platform {

// Where the program is loaded; called once, outside any handler.
void noteProgramImage();

struct FrameName
{
    // The symbol's name as the compiler wrote it (mangled); empty when none was found.
    char name[256] = {};
    // Of the frame's address from the symbol's start, and from the program's load address.
    unsigned long long symbolOffset = 0;
    unsigned long long programOffset = 0;
    bool inProgram = false;
};

// One name per frame, looked up in a single pass over the symbol table. Frames outside the program,
// or with no symbol around them (a stripped program), keep an empty name.
void nameFrames(void* const* frames, int count, FrameName* names);

} // namespace platform

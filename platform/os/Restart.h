#pragma once
// Starting programs: the restart of the program itself and the start of another program, each as a
// detached process of its own. Arguments go to the program as they are, never through a shell, so no text
// in them can change what runs. Thread-safe.

#include <string>
#include <vector>

namespace Platform::Os {

// The path of the running program's executable; empty when it cannot be read.
std::string executablePath();

// Starts the program at path with the arguments (argv[1...]); argv[0] is the path. The new process is not
// a child of this one, so it outlives it and leaves no zombie; it runs at this program's normal priority
// (the one it started with), whatever the calling thread's. Returns true when the program started
// (exec succeeded); false with errno set otherwise.
bool startProgram(const std::string& path, const std::vector<std::string>& arguments);

// Starts the running program's own executable again with the arguments (the restart passes "-restart").
bool restartProgram(const std::vector<std::string>& arguments);

}  // namespace Platform::Os

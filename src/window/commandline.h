#pragma once

#include <optional>

// The command lines the window answers without opening: "--help" and
// "--version" alone. Every other command line is a caller's (a keyword, or
// nothing). Returns the exit status when it answered, on standard output.
std::optional<int> AnswerWithoutWindow(int argc, char* argv[]);

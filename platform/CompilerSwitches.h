#pragma once

#include <string>
#include <vector>

// How Free Pascal is called on a learner's program: by F9 in the window and
// by the checks of kodrel-gen, with the same switches, so that a program
// behaves the same in both. Qt-free.
namespace kodrel::os {

// Range, overflow and input/output checks with line information, so that a
// mistake ends in a runtime error at its line instead of a wrong number, and
// the messages with their numbers, which tell the program's errors from the
// compiler's own failures in any language: -Cr -Co -Ci -gl -vq, and
// -Fr<file> for a message file when one is given.
std::vector<std::string> CompilerSwitches(const std::string& messageFile);

// Free Pascal's Russian message file (errorru.msg) beside a compiler: in
// Debian's /usr/lib/<triplet>/fpc/<version>/msg, in lib/fpc/<version>/msg
// beside the compiler's bin, or in the msg folder of a Windows installation
// (C:\FPC\<version>\msg, the compiler in bin\<target>). Where several
// versions are installed, the compiler's own. Empty when there is none.
std::string FindMessageFile(const std::string& compiler);

// The compiler: the program that KODREL_FPC names (a path, or a name on
// PATH), else fpc on PATH; empty when there is none.
std::string FindCompiler();

}  // namespace kodrel::os

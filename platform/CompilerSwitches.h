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

// Where Free Pascal is looked for besides KODREL_FPC and PATH (Windows).
struct TCompilerPlaces {
    std::string ApplicationFolder;  // the program's own folder, with the fpc folder shipped beside it
    std::string SystemDrive;        // of C:\FPC and C:\lazarus, as "C:"
};

// The running program's folder and the system's drive.
TCompilerPlaces DefaultCompilerPlaces();

// The compiler: the program that KODREL_FPC names (a path, or a name on
// PATH); else on Windows the compiler shipped beside the program
// (fpc\bin\x86_64-win64\ppcx64.exe), fpc on PATH, then the newest version
// of a Free Pascal or a Lazarus installation (C:\FPC\<version>\bin\<target>,
// C:\lazarus\fpc\<version>\bin\<target>, 64-bit before 32-bit); elsewhere
// fpc on PATH. Empty when there is none. F9 and kodrel-gen's checks use the
// same compiler.
std::string FindCompiler(const TCompilerPlaces& places = DefaultCompilerPlaces());

// The compiler shipped beside a program in `applicationFolder`, and the
// targets of an installation's compilers (bin\<target>), 64-bit first.
std::string ShippedCompiler(const std::string& applicationFolder);
extern const char* const kCompilerTargets[2];

}  // namespace kodrel::os

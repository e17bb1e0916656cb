// Which of the compiler's messages are its own failures rather than the
// program's errors, and what their likely cause is.

#include <string>

#include <gtest/gtest.h>

#include "CompilerFailure.h"

namespace {

using kodrel::compiler::ClassifyToolFailure;
using kodrel::compiler::IsToolFailureNumber;
using kodrel::compiler::IsToolFailureText;
using kodrel::compiler::TToolFailure;

TEST(ToolFailureNumbers, AreTheLinkingStageAUnitFileAndAnInternalException)
{
    const struct {
        int Number;
        bool Failure;
    } cases[] = {
        {0, false},    {1025, false}, {1026, true},  {1027, false}, {3203, false}, {8999, false},
        {9000, true},  {9013, true},  {9016, true},  {9999, true},  {10000, false}, {10012, false},
        {10013, true}, {10014, false}, {10026, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsToolFailureNumber(c.Number), c.Failure) << c.Number;
}

TEST(ToolFailureTexts, AreKnownByTheirEnglishStart)
{
    const struct {
        const char* Text;
        bool Failure;
    } cases[] = {
        {"Error while linking", true},
        {"Util ld not found, switching to external linking", true},
        {"Util as not found", true},
        {"Util  not found", true},
        {"Util not found", false},
        {"Can't call the linker, switching to external linking", true},
        {"Can't call the assembler, error 1 switching to external assembling", true},
        {"Can't create object file: prog.o (error code: 28)", true},
        {"Can't create assembler file: prog.s", true},
        {"Can't create archive file: libp.a", true},
        {"Can't write prog.ppu", true},
        {"Disk full", true},
        {"Can't open file \"prog.pas\"", false},
        {"Illegal expression", false},
        {"There were 1 errors compiling module, stopping", false},
        {"Linking error while linking", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsToolFailureText(c.Text), c.Failure) << c.Text;
}

TEST(ToolFailureCause, LinkerFirstThenWhatCannotBeWritten)
{
    const struct {
        int Number;
        const char* LastLines;
        TToolFailure Cause;
    } cases[] = {
        {9016, "", TToolFailure::Linker},
        {9013, "", TToolFailure::Linker},
        {0, "prog.pas(1,1) Warning: Util ld not found", TToolFailure::Linker},
        {0, "Error while linking", TToolFailure::Linker},
        {9016, "Disk full", TToolFailure::Linker},
        {9001, "", TToolFailure::Other},
        {9002, "", TToolFailure::CannotWrite},
        {9003, "", TToolFailure::CannotWrite},
        {9004, "", TToolFailure::CannotWrite},
        {9005, "", TToolFailure::Other},
        {9031, "", TToolFailure::Other},
        {9032, "", TToolFailure::CannotWrite},
        {9033, "", TToolFailure::Other},
        {10013, "", TToolFailure::CannotWrite},
        {0, "Fatal: Disk full", TToolFailure::CannotWrite},
        {0, "Can't create object file", TToolFailure::CannotWrite},
        {1026, "Compilation raised exception internally", TToolFailure::Other},
        {0, "", TToolFailure::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyToolFailure(c.Number, c.LastLines), c.Cause) << c.Number << " " << c.LastLines;
}

}  // namespace

// Which of the compiler's messages are its own failures rather than the
// program's errors, and what their likely cause is.

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "CompilerFailure.h"

namespace {

using kodrel::compiler::ClassifyToolFailure;
using kodrel::compiler::IsToolFailureNumber;
using kodrel::compiler::IsToolFailureText;
using kodrel::compiler::TToolFailure;

// Checks how a message's number or its English text marks it as the compiler's own failure, and
// which cause is then drawn from the number together with the last lines of output. The first
// tests walk tables of cases and print the case that fails. The later ones turn to the full-disk
// texts, which come from the C library and change with the locale. The last test changes the
// locale and LOCPATH of the whole process, so it has to put them back before it can end, or later
// tests would run under them.
TEST(ToolFailureNumbers, AreTheLinkingStageAUnitFileAndAnInternalException)
{
    // Each edge has its neighbours here: 1025 and 1027 around 1026, 8999 and 10000 around the
    // range from 9000 to 9999, 10012 and 10014 around 10013. A bound that is off by one fails on
    // one of them.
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
    // The match is at the start and needs the whole phrase: "Linking error while linking" holds
    // the words but begins otherwise, and "Can't open file" shares just its first word with the
    // failures. "Util  not found", with two spaces, passes with an empty tool name, while one
    // space leaves no room for a name and fails.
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

TEST(ToolFailureCause, FullDiskFirstThenTheLinkerThenWhatCannotBeWritten)
{
    // Text that tells of a full disk outweighs the number: 9016 alone gives Linker, with "Disk
    // full" it gives DiskFull. The system's error code is compared as a whole, so 28 means a full
    // disk but 280, which merely begins with it, stays CannotWrite. With number 0 the text alone
    // decides, even behind a place and a kind word.
    const struct {
        int Number;
        const char* LastLines;
        TToolFailure Cause;
    } cases[] = {
        {9016, "", TToolFailure::Linker},
        {9013, "", TToolFailure::Linker},
        {0, "prog.pas(1,1) Warning: Util ld not found", TToolFailure::Linker},
        {0, "Error while linking", TToolFailure::Linker},
        {9016, "Disk full", TToolFailure::DiskFull},
        {9013, "/usr/bin/ld.bfd: final link failed: No space left on device", TToolFailure::DiskFull},
        {9013, "/usr/bin/ld: prog: Disk quota exceeded", TToolFailure::DiskFull},
        {9003, "Error: Can't create object file: prog.o (error code: 28)", TToolFailure::DiskFull},
#ifdef EDQUOT  // Linux's number of a spent quota (not on Windows)
        {9003, "Error: Can't create object file: prog.o (error code: 122)", TToolFailure::DiskFull},
#endif
        {9003, "Error: Can't create object file: prog.o (error code: 13)", TToolFailure::CannotWrite},
        {9003, "Error: Can't create object file: prog.o (error code: 280)", TToolFailure::CannotWrite},
        {9013, "/usr/bin/ld: cannot find -lc", TToolFailure::Linker},
        {9001, "", TToolFailure::Other},
        {9002, "", TToolFailure::CannotWrite},
        {9003, "", TToolFailure::CannotWrite},
        {9004, "", TToolFailure::CannotWrite},
        {9005, "", TToolFailure::Other},
        {9031, "", TToolFailure::Other},
        {9032, "", TToolFailure::CannotWrite},
        {9033, "", TToolFailure::Other},
        {10013, "", TToolFailure::CannotWrite},
        {0, "Fatal: Disk full", TToolFailure::DiskFull},
        {0, "Can't create object file", TToolFailure::CannotWrite},
        {1026, "Compilation raised exception internally", TToolFailure::Other},
        {0, "", TToolFailure::Other},
    };
    // Several rows share a number, 9013 for one, so the lines are printed too to tell which row
    // failed.
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyToolFailure(c.Number, c.LastLines), c.Cause) << c.Number << " " << c.LastLines;
}

// The linker's messages come from the C library in the user's language:
// the texts of the locale are given, as FullDiskTexts gives them.
TEST(ToolFailureCause, FullDiskInTheLanguageOfTheLinkersMessages)
{
    // Handing the texts in keeps the result independent of the locales installed on the machine.
    const std::vector<std::string> russian = {"На устройстве не осталось свободного места", "Превышена дисковая квота"};
    // In the second case the telling line is followed by the compiler's own message, so all of the
    // last lines have to be searched, not just the final one.
    const struct {
        const char* LastLines;
        TToolFailure Cause;
    } cases[] = {
        {"/usr/bin/ld.bfd: final link failed: На устройстве не осталось свободного места", TToolFailure::DiskFull},
        {"/usr/bin/ld: prog: Превышена дисковая квота\nprog.pas(3) Ошибка: (9013) Ошибка при компоновке",
         TToolFailure::DiskFull},
        {"/usr/bin/ld: prog: Отказано в доступе\nprog.pas(3) Ошибка: (9013) Ошибка при компоновке",
         TToolFailure::Linker},
    };
    // 9013 by itself gives Linker, so DiskFull can come from nothing but the given texts.
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyToolFailure(9013, c.LastLines, russian), c.Cause) << c.LastLines;
    // Without those texts, only the English ones and the numbers count.
    EXPECT_EQ(ClassifyToolFailure(9013, cases[0].LastLines, {}), TToolFailure::Linker);
}

// The C library's own texts of the locale in force are among them, the
// English ones always.
TEST(ToolFailureCause, FullDiskTextsHoldTheSystemsOwnWords)
{
    const std::vector<std::string> texts = kodrel::compiler::FullDiskTexts();
    // Compares whole strings: a text that merely contains the wanted one does not count.
    const auto holds = [&texts](const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    EXPECT_TRUE(holds("No space left on device"));
    EXPECT_TRUE(holds("Disk quota exceeded"));
    EXPECT_TRUE(holds(std::strerror(ENOSPC)));
}

#ifndef _WIN32
// In a Russian locale, made for the test in a folder of its own, the C
// library's own Russian words are among them.
TEST(ToolFailureCause, FullDiskTextsInTheUsersLanguage)
{
    // A writable array, because mkdtemp replaces the X's in place; afterwards it holds the real
    // path.
    char folder[] = "/tmp/kodrel-locale-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    // The folder is named as the locale is in the setlocale call below, since glibc looks for that
    // name under LOCPATH.
    const std::string made = std::string(folder) + "/ru_RU.UTF-8";
    const std::string command = "localedef -i ru_RU -f UTF-8 '" + made + "' >/dev/null 2>&1";
    // localedef can return non-zero for mere warnings and still have written the locale, so a
    // written LC_MESSAGES counts as success too.
    const bool built = std::system(command.c_str()) == 0 || access((made + "/LC_MESSAGES").c_str(), F_OK) == 0;
    // Copied before setenv, which may invalidate the pointer from getenv. A variable that was set
    // but empty ends up unset.
    const std::string saved = std::getenv("LOCPATH") ? std::getenv("LOCPATH") : "";
    // Has to come before setlocale, which reads LOCPATH when it loads the locale.
    setenv("LOCPATH", folder, 1);
    const bool russian = built && std::setlocale(LC_MESSAGES, "ru_RU.UTF-8") != nullptr;
    const std::string text = std::strerror(ENOSPC);
    // Taken while the Russian locale is still in force, as `text` was; after the reset below the
    // two could differ.
    const std::vector<std::string> texts = kodrel::compiler::FullDiskTexts();
    // The clean-up comes before the checks because GTEST_SKIP leaves the test at once and would
    // otherwise skip it.
    std::setlocale(LC_MESSAGES, "C");
    if (saved.empty())
        unsetenv("LOCPATH");
    else
        setenv("LOCPATH", saved.c_str(), 1);
    std::system(("rm -rf '" + std::string(folder) + "'").c_str());
    // The locale may load while the C library has no Russian catalogue; strerror then stays
    // English, and the checks below would show nothing new.
    if (!russian || text == "No space left on device")
        GTEST_SKIP() << "no Russian locale or no Russian messages of the C library (Debian's locales, libc-l10n)";
    EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
    // The text stands behind the linker's prefix, so it must be found inside a line.
    EXPECT_TRUE(kodrel::compiler::SaysDiskFull("/usr/bin/ld.bfd: final link failed: " + text, texts));
}
#endif

}  // namespace

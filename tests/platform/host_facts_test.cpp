/*
 * Checks host facts in two ways: readHostFacts() on the running machine, where only properties
 * that hold on any host are asserted, and systemNameFrom(), fed fixed os-release texts and a
 * kernel string so its output can be traced exactly.
 */
#include "platform/host_facts.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace velmira::platform {
namespace {

TEST(HostFacts, ProcessorAndExecutable) {
    const HostFacts facts = readHostFacts();
#if defined(__x86_64__)
    EXPECT_TRUE(facts.hasMmx); // every x86-64 processor has it
#elif !defined(__i386__)
    // Architectures other than x86 must report no MMX; on 32-bit x86 the flag is left unchecked.
    EXPECT_FALSE(facts.hasMmx);
#endif
    // The brand string without its padding.
    EXPECT_EQ(facts.processorName.find('\0'), std::string::npos);
    if (!facts.processorName.empty()) {
        EXPECT_NE(facts.processorName.front(), ' ');
        EXPECT_NE(facts.processorName.back(), ' ');
    }

    const std::string folder = executableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    // The folder ends in a separator, so a file name can be appended directly; a file named
    // velmira_test_platform must exist there.
    EXPECT_TRUE(std::filesystem::exists(folder + "velmira_test_platform"));
}

TEST(HostFacts, SystemNameFromReleaseFileAndKernel) {
    const struct {
        const char* osRelease;
        const char* shown;
    } cases[] = {
        {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n",
         "Debian GNU/Linux 12 (bookworm) (6.1.0-18-amd64)"},
        {"PRETTY_NAME='Arch Linux'\r\n", "Arch Linux (6.1.0-18-amd64)"},
        {"PRETTY_NAME=Plain\n", "Plain (6.1.0-18-amd64)"},
        {"PRETTY_NAME=\"Say \\\"hi\\\"\"\n", "Say \"hi\" (6.1.0-18-amd64)"},
        {"NAME=Nothing pretty\n", "Linux (6.1.0-18-amd64)"},
        {"", "Linux (6.1.0-18-amd64)"},
    };
    // PRETTY_NAME wins, with its quotes, backslash escapes and trailing carriage return removed;
    // without it the second argument is the name, and the kernel follows in parentheses.
    for (const auto& c : cases)
        EXPECT_EQ(systemNameFrom(c.osRelease, "Linux", "6.1.0-18-amd64"), c.shown) << c.osRelease;
    // With every input empty the result is empty, not a bare " ()".
    EXPECT_EQ(systemNameFrom("", "", ""), "");

    // This machine's: a name and its kernel, some memory.
    const HostFacts facts = readHostFacts();
    EXPECT_NE(facts.systemName.find(" ("), std::string::npos) << facts.systemName;
    EXPECT_GT(facts.memoryBytes, 0u);
#if defined(__x86_64__)
    EXPECT_EQ(facts.processorVendor.size(), 12u) << facts.processorVendor;
#endif
}

} // namespace
} // namespace velmira::platform

/*
 * Checks chooseRole, which picks a role by testing name fragments against the upper-cased program
 * path and returns that path with the interactive name removed. It also checks copyChars, a
 * substring helper whose start counts from one.
 */
#include "shell/roles.h"

#include <gtest/gtest.h>

using namespace shell;

// A path matching no fragment falls to the one-click-at-once role, as the empty path shows.
TEST(Roles, NamesAreTestedByExactLengthsOnTheUpperCasedPath) {
    const struct {
        const char* path;
        Role role;
    } cases[] = {
        {"/A/ZOD_EDURER.EXE", Role::UnitPrice},
        {"/A/ZOD_EDURER_AUTO.EXE", Role::AutoUnitPrice},   // never the interactive unit-price role
        {"/A/XDANCHG.EXE", Role::Launcher},                // "DANCHG.EXE" is all it asks
        {"/A/VIX_TOOL_201107_02.EXE", Role::Tool},
        {"/A/VIX_TOOL_201107_2.EXE", Role::OneClickAtOnce},
        {"/A/VIX_TOOL_201107_023.EXE", Role::OneClickAtOnce},
        {"/A/SONECLICK20111001.EXE", Role::OneClickOnRequest},
        {"VIX_TOOL_X", Role::Tool},   // shorter than the test's reach: read from the start
        {"", Role::OneClickAtOnce},
    };
    for (const auto& c : cases) EXPECT_EQ(chooseRole(QString::fromLatin1(c.path)).role, c.role) << c.path;
}

TEST(Roles, TheInteractiveNameIsRemovedEverywhereFromThePath) {
    const RoleChoice c = chooseRole("/VIXFIELDADD.EXE/X/VIXFIELDADD.EXE");
    EXPECT_EQ(c.role, Role::Interactive);
    EXPECT_EQ(c.exePath, QStringLiteral("//X/"));
    EXPECT_EQ(chooseRole("/X/ZOD_EDURER.EXE").exePath, QStringLiteral("/X/ZOD_EDURER.EXE"));
}

TEST(Roles, CopyCharsCountsFromOneAndClampsTheStart) {
    // Worked: start 2 and count 3 over ABCDEF give BCD. A start below one is treated as one, a
    // count past the end stops at the end, and a start past the end gives an empty string.
    EXPECT_EQ(copyChars("ABCDEF", 2, 3), QStringLiteral("BCD"));
    EXPECT_EQ(copyChars("ABCDEF", -3, 3), QStringLiteral("ABC"));
    EXPECT_EQ(copyChars("ABCDEF", 5, 9), QStringLiteral("EF"));
    EXPECT_EQ(copyChars("ABCDEF", 7, 1), QString());
}

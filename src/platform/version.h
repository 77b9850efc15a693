// The program's version and the commit it was built from, as --version prints it: "0.1 (commit
// 1a2b3c4d5e6f)". Its one definition is made at build time (scripts/version.cmake), so that a
// new commit compiles that file only.
#pragma once

namespace platform {

const char* versionText();

}  // namespace platform

// Where the tests find the built program and the files of the source tree.
// The build writes the definitions into a file of its own (see
// tests/CMakeLists.txt), so no compiler command names the folder the tree
// lies in and a clone in another folder compiles the same commands.
#pragma once

namespace testing_support {

const char* mcp_binary();    // the built w5-mcp
const char* fixtures_dir();  // tests/fixtures
const char* source_dir();    // the top of the source tree
const char* faketime_library();  // libfaketime's preload, or "" when not installed

}  // namespace testing_support

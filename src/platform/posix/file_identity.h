// Whether two names lead to one file: how a command tells that what it is
// to write is something it reads (an image, a captured stream), whatever
// the names, links or "." and ".." in them.
#pragma once

#include <string>

namespace platform::posix {

// Whether a and b are the same file: the same device and inode, symbolic
// links followed (two device nodes of one block device count as the same);
// false when either is not there.
bool sameFile(const std::string& a, const std::string& b);

// Whether a file created at path (which need not exist) would be inside
// directory or in a directory below it; false when directory is not a
// directory or path's directory is not there.
bool insideDirectory(const std::string& path, const std::string& directory);

}  // namespace platform::posix

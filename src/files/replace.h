// How every program of the project touches a file it was named: replacing one whole, and
// opening one for reading, so that neither can be turned against the user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Puts bytes in place of the file at path: at every moment path names the old file or the
// whole new one, and nothing half-written is ever left under a name. Symbolic links are
// followed to their end (also to a file that does not exist yet), except a link that someone
// other than the user or the folder's owner made in a sticky folder that anyone may write.
// Only a regular file the user may write is replaced; the new one keeps its permission bits
// and, where that is allowed, its owner. False with the reason, and nothing changed, otherwise.
bool replaceFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& why);
// The same for the file `name` in the folder open as `folder`, which the caller has checked and
// holds: the path to the folder is not walked again, so nothing can be swapped in on it.
bool replaceFileIn(int folder, const std::string& name, const std::vector<uint8_t>& bytes,
                   std::string& why);

// The folder that holds the last component of path, reached as replaceFile reaches it and held
// open (for the *at calls only); -1 with the reason.
int openFolderOf(const std::string& path, std::string& why);

enum class NewFile { written, taken, failed };
// A new file `name` in the folder open as `folder`, complete on the disk before it has its name,
// and never over anything already there, a link included (which is not followed): taken then.
NewFile createFileIn(int folder, const std::string& name, const std::vector<uint8_t>& bytes,
                     std::string& why);

// A descriptor open for reading on the regular file at path, or -1 with the reason. Never waits
// for a FIFO's writer or a device, and never opens anything but a regular file.
int openRegularFile(const char* path, std::string& why);

// Reads the descriptor to its end, at most `limit` bytes, and closes it. False with the reason on
// a read error: `data` then holds what came before it.
bool readAndClose(int fd, std::size_t limit, std::vector<uint8_t>& data, std::string& why);

// Whether the open file's size says it holds more than `most` bytes: known without reading it,
// so that a file larger than anything it could be (a sparse one of gigabytes) is not read.
bool sizeIsPast(int fd, std::size_t most);

// openRegularFile and readAndClose: the file at path, at most `limit` bytes of it.
bool readRegularFile(const std::string& path, std::size_t limit, std::vector<uint8_t>& data,
                     std::string& why);

// Every program of the project calls this first: a write past the file-size limit then fails
// with an error the program reports, instead of ending it by a signal.
void ignoreFileSizeSignal();

#pragma once
// File steps shared by the Linux back ends that keep data on disk.
#include <string>
#include <string_view>
#include <sys/types.h>

namespace pictoday::posix {

// The folder part of a path ("." for a bare name, "/" at the root).
std::string FolderPart(const std::string& path);

// Writes all of data, retrying after signals.
bool WriteAll(int fd, std::string_view data);

// What a save does when a symbolic link stands at the path. Links in place
// of its folders are followed by the rule of trusted_path.h either way.
enum class AtLink {
    // Write where it leads, but only when every link on the way belongs to
    // this user or to root; refuse one planted by anybody else.
    FollowTrusted,
    // Never write through it: the new file takes the link's place.
    Replace,
};

// Replaces the file's content in one step: the new content is written to a
// temporary file beside it, flushed, then renamed over it, so a reader or a
// crash sees the old bytes or the new ones whole. Where no new file can be
// made there, nothing is written. An existing file keeps its mode, and its
// owner and group where this user may give them; it is refused when this
// user could not open it for writing, or when it has no write bits (for
// root too). A new one gets newMode. errno tells why it failed.
//
// A temporary file has no name until its content is complete, where the
// file system allows; otherwise it is locked while its owner lives. Each
// save first clears the temporaries of earlier saves that nobody holds.
bool ReplaceFile(const std::string& path, std::string_view data, mode_t newMode,
                 AtLink atLink = AtLink::FollowTrusted);

// Whether ReplaceFile would get as far as writing, found without writing:
// the same link, mode and right checks, and the right to make a file in
// the folder. For a value that is already stored, so that it is refused
// exactly where writing it again would be.
bool MayReplace(const std::string& path, AtLink atLink = AtLink::FollowTrusted);

// Makes each missing folder along the path with the mode. A link on the way
// is followed as a save follows it (see trusted_path.h).
bool MakeFolders(const std::string& path, mode_t mode);

// Makes the path's last folder only, never through a link at that name.
bool MakeFolder(const std::string& path, mode_t mode);

// Removes the file, or a link at the path, in the folder a save would reach.
bool RemoveEntry(const std::string& path);

// A file about to be rewritten held lines that could not be read: its bytes
// are kept beside it, under the path with ".bad-" and the local time added,
// so nothing the user wrote by hand is lost for good. Written as a save is,
// then given its name: a copy is there whole or not at all.
bool KeepCopy(const std::string& path, std::string_view bytes);

// Makes every save use named temporaries, as on file systems that have no
// unnamed files, so tests can drive that way too.
void UseNamedTemporaries(bool on);

} // namespace pictoday::posix

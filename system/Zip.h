#pragma once
// One open zip archive (a package): its entries are listed, a small entry is read into memory, and
// chosen entries are copied out with their folder structure.
//
// The archive is presented as a tree of folders, as a file manager shows it: entry names are paths
// relative to the root with "\" between levels (Plugin\a.mbx2); "/" is accepted as well. Folders that
// appear only inside entry paths exist like folders stored as entries of their own. An archive with an
// entry whose name would leave its folder ("..", an absolute path, a drive letter or any ":") or that is
// nested more than 256 levels deep is refused when it is opened, so nothing can ever be written outside a
// destination folder. An entry whose path is a file and a folder at once (a file "a" and a file "a\b")
// is met the same way: the later of the two could never be copied out.
//
// Every failure throws the exception of System::Exception, naming the failed step and the place.
// A Zip is used by one thread at a time.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Platform::Zip {
class Archive;
}

namespace System {

class Zip {
public:
    // A child of an archive folder: a file or a folder, with its children when it is a folder.
    struct Item {
        static constexpr std::uint64_t kNoEntry = UINT64_MAX;

        std::wstring name;
        std::wstring path;  // relative to the root, "\" between levels
        bool folder = false;
        bool hidden = false;
        std::uint64_t entry = kNoEntry;               // archive index; kNoEntry for a folder known only from paths
        std::uint64_t size = 0;                       // uncompressed bytes of a file
        std::vector<std::unique_ptr<Item>> children;  // in archive order
    };
    using Folder = Item;

    // Kinds of children to enumerate (combinable).
    enum Kinds : std::uint32_t {
        kFolders = 0x20,
        kNonFolders = 0x40,
        kIncludeHidden = 0x80,
    };

    using EnumCallback = std::function<void(const Item& item, const std::wstring& name)>;

    Zip();
    ~Zip();
    Zip(const Zip&) = delete;
    Zip& operator=(const Zip&) = delete;

    // How an entry whose name would leave its folder is met: Strict refuses the whole archive; Package
    // leaves the entry out of the tree (so it is never listed or copied) and names it in skippedEntries.
    enum class OpenMode { Strict, Package };

    // Opens the archive at path (path variables already expanded), closing one that is open.
    void openFile(const std::wstring& path, OpenMode mode = OpenMode::Strict);
    // The entries left out by the last Package-mode open, in archive order.
    const std::vector<std::wstring>& skippedEntries() const { return skipped_; }
    bool isOpen() const;
    const Folder& rootFolder() const { return *rootFolder_; }

    // Appends prefix + relative path of every file below folder: each folder's sub-folders first, depth
    // first, then its own files, each level in archive order. Folders themselves and hidden children are
    // not listed.
    void getFileList(const Folder& folder, const std::wstring& prefix, std::vector<std::wstring>& out) const;
    // The whole archive: getFileList(rootFolder(), L"", out).
    void getFileList(std::vector<std::wstring>& out) const;

    // Calls callback for every child of folder of the given kinds, in archive order.
    void enumFileList(const Folder& folder, std::uint32_t kinds, const EnumCallback& callback) const;

    // Copies the entries (relative paths; a folder copies every file below it) to destination followed by
    // each entry's relative path, creating missing folders and replacing existing files without asking.
    // destination is a folder path that may begin with a path variable; a missing final "\" is added. An
    // empty destination leaves the relative paths as they are (below the current directory).
    // Every entry is checked before anything is written, so a bad entry copies nothing. A read that fails
    // (damaged data) names the entry and the archive in the error's note.
    void copyFile(const std::vector<std::wstring>& entries, const std::wstring& destination);

    // The whole content of one file entry, unconverted (a byte-order mark included).
    std::string getFileText(const std::wstring& entry);

private:
    // The item of a relative path; throws when the archive has none.
    const Item& findItem(const std::wstring& entry, const char* place) const;

    std::unique_ptr<Platform::Zip::Archive> archive_;
    std::wstring path_;  // of the open archive, for the notes of failed reads
    std::unique_ptr<Folder> rootFolder_;
    std::vector<std::wstring> skipped_;
};

}  // namespace System

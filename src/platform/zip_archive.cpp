#include "platform/zip_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/descriptor_io.h"
#include "platform/file_system.h"
#include "platform/zip_directory.h"

namespace gambix::platform {

namespace {

struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};

// A file descriptor, closed at the end of scope.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int fd() const { return fd_; }

  private:
    int fd_;
};

// A UTF-8 character type for this thread while the object lives.
// libarchive turns a name flagged as UTF-8 in the archive into the current
// locale's encoding; under the "C" locale a name with any non-ASCII
// character has no such form, and the entry would come without a name.
class Utf8Locale {
  public:
    Utf8Locale() {
        for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
            locale_ = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr));
            if (locale_ != static_cast<locale_t>(nullptr)) {
                previous_ = uselocale(locale_);
                break;
            }
        }
    }
    ~Utf8Locale() {
        if (locale_ == static_cast<locale_t>(nullptr)) return;
        uselocale(previous_);
        freelocale(locale_);
    }
    Utf8Locale(const Utf8Locale&) = delete;
    Utf8Locale& operator=(const Utf8Locale&) = delete;

  private:
    locale_t locale_ = static_cast<locale_t>(nullptr);
    locale_t previous_ = static_cast<locale_t>(nullptr);
};

// The stored name as UTF-8; a name stored in another encoding (not
// flagged as UTF-8 and not valid as such) is taken as its bytes.
const char* entryName(archive_entry* entry) {
    if (const char* utf8 = archive_entry_pathname_utf8(entry)) return utf8;
    return archive_entry_pathname(entry);
}

// True for an entry the directory marks as a FIFO, a socket or a device:
// libarchive hands a FIFO on as a plain file, with no data.
bool isSpecial(archive_entry* entry, const std::vector<std::string>& specialNames) {
    if (specialNames.empty() || archive_entry_size(entry) != 0) return false;
    const char* name = archive_entry_pathname(entry);
    return name != nullptr &&
           std::find(specialNames.begin(), specialNames.end(), name) != specialNames.end();
}

// The components of a stored name that name something below the target:
// empty, "." and ".." components are left out.
std::vector<std::string_view> pathComponents(std::string_view name) {
    std::vector<std::string_view> parts;
    while (!name.empty()) {
        const std::size_t slash = name.find('/');
        const std::string_view part = name.substr(0, slash);
        if (!part.empty() && part != "." && part != "..") parts.push_back(part);
        if (slash == std::string_view::npos) break;
        name.remove_prefix(slash + 1);
    }
    return parts;
}

std::string joinComponents(const std::vector<std::string_view>& parts, std::size_t count) {
    std::string path;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) path.push_back(pathSeparator);
        path.append(parts[i]);
    }
    return path;
}

// Enters, or makes and enters, each of the first `count` folders of a path
// below the target, recording the folders it makes. The result is not
// open when a component is taken by anything but a folder (a file, or a
// link, which is never followed: the entry is passed over), or when a
// folder cannot be made or entered (error then holds the reason).
Descriptor enterFolders(int target, const std::vector<std::string_view>& parts, std::size_t count,
                        std::vector<ExtractedEntry>& made, int& error) {
    Descriptor current(::dup(target));
    for (std::size_t i = 0; i < count && current.fd() >= 0; ++i) {
        const std::string name(parts[i]);
        if (::mkdirat(current.fd(), name.c_str(), 0777) == 0) {
            made.push_back({joinComponents(parts, i + 1), true});
        } else if (errno != EEXIST) {
            error = errno;
            return Descriptor(-1);
        }
        current = Descriptor(
            ::openat(current.fd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (current.fd() < 0 && errno != ENOTDIR && errno != ELOOP) error = errno;
    }
    return current;
}

// Why libarchive failed: the system's error when one is known, otherwise
// (a bad checksum, a broken header, data cut short) the archive is damaged.
int archiveError(archive* a) {
    const int error = archive_errno(a);
    return error > 0 ? error : EILSEQ;
}

enum class Written { done, passedOver, failed };

// Copies the current entry's data into a new file of the folder; the file
// is removed again when the copy fails (error then holds the reason). A
// file already there is left as it is.
Written extractEntry(archive* a, int folder, const std::string& name, int& error,
                     bool& archiveBroken) {
    const int fd =
        ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int openError = errno;
        archive_read_data_skip(a);
        if (openError == EEXIST) return Written::passedOver;
        error = openError;
        return Written::failed;
    }
    char buffer[1 << 16];
    for (;;) {
        la_ssize_t got = archive_read_data(a, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            error = archiveError(a);
            if (got == ARCHIVE_FATAL) archiveBroken = true;
            break;
        }
        if (const Done written = writeFully(fd, buffer, static_cast<std::size_t>(got)); !written) {
            error = written.failure().error;
            break;
        }
    }
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) ::unlinkat(folder, name.c_str(), 0);
    return error == 0 ? Written::done : Written::failed;
}

}  // namespace

namespace {

// The extraction, with the first reason it was not whole in error (0 when
// it was).
void extractInto(const std::string& archivePath, const std::string& targetDir,
                 std::vector<ExtractedEntry>& made, int& error) {
    error = 0;
    // The first reason the archive could not be extracted whole is kept.
    const auto fail = [&error](int reason) {
        if (error == 0) error = reason;
    };
    const Descriptor file(::open(archivePath.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.fd() < 0) {
        error = errno;
        return;
    }
    // Where the end record stands, the entries are read as the central
    // directory lists them, and all it announces must be there; without
    // one (an archive cut short) the local headers are read in turn for
    // what they still hold, and the archive is not whole. A pipe has no
    // end to read first: its local headers are read as they come.
    Result<ZipDirectory> read = readZipDirectory(file.fd());
    const bool listed = read.ok();
    const ZipDirectory directory = listed ? *read : ZipDirectory{};
    if (!listed) error = read.failure().error == ESPIPE ? 0 : read.failure().error;
    if (!listed && error != 0 && error != EILSEQ) return;
    // An end record announcing no entries is a whole archive of nothing.
    if (listed && directory.announcedEntries == 0) return;

    const Utf8Locale utf8;
    std::unique_ptr<archive, ArchiveCloser> a(archive_read_new());
    if (!a) {
        error = ENOMEM;
        return;
    }
    if (listed) {
        archive_read_support_format_zip_seekable(a.get());
    } else {
        archive_read_support_format_zip_streamable(a.get());
    }
    if (archive_read_open_fd(a.get(), file.fd(), 1 << 16) != ARCHIVE_OK) {
        fail(archiveError(a.get()));
        return;
    }
    const Descriptor target(
        ::open(targetDir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (target.fd() < 0) {
        fail(errno);
        return;
    }

    std::uint64_t count = 0;
    for (;;) {
        archive_entry* entry = nullptr;
        int status = archive_read_next_header(a.get(), &entry);
        if (status == ARCHIVE_EOF) {
            if (listed && count != directory.announcedEntries) fail(EILSEQ);
            break;
        }
        if (status == ARCHIVE_FATAL) {
            fail(archiveError(a.get()));
            break;
        }
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
            fail(archiveError(a.get()));
            continue;
        }
        ++count;
        const char* stored = entryName(entry);
        const auto type =
            isSpecial(entry, directory.specialNames) ? AE_IFIFO : archive_entry_filetype(entry);
        const auto parts = pathComponents(stored == nullptr ? "" : stored);
        if ((type != AE_IFREG && type != AE_IFDIR) || parts.empty()) {
            archive_read_data_skip(a.get());
            continue;
        }
        // Every path made stays short enough to be opened, and removed,
        // by its name.
        const std::string path = joinComponents(parts, parts.size());
        if (targetDir.size() + 1 + path.size() >= PATH_MAX) {
            fail(ENAMETOOLONG);
            archive_read_data_skip(a.get());
            continue;
        }
        if (type == AE_IFREG && archive_entry_is_encrypted(entry)) {
            fail(ENOTSUP);
            archive_read_data_skip(a.get());
            continue;
        }
        int folderError = 0;
        if (type == AE_IFDIR) {
            enterFolders(target.fd(), parts, parts.size(), made, folderError);
            if (folderError != 0) fail(folderError);
            archive_read_data_skip(a.get());
            continue;
        }
        const Descriptor folder =
            enterFolders(target.fd(), parts, parts.size() - 1, made, folderError);
        if (folderError != 0) fail(folderError);
        if (folder.fd() < 0) {
            archive_read_data_skip(a.get());
            continue;
        }
        int entryError = 0;
        bool broken = false;
        switch (extractEntry(a.get(), folder.fd(), std::string(parts.back()), entryError, broken)) {
            case Written::done:
                made.push_back({path, false});
                break;
            case Written::passedOver:
                break;
            case Written::failed:
                fail(entryError);
                break;
        }
        if (broken) break;
    }
}

}  // namespace

Done extractZipArchive(const std::string& archivePath, const std::string& targetDir,
                       std::vector<ExtractedEntry>& made) {
    int error = 0;
    extractInto(archivePath, targetDir, made, error);
    if (error != 0) return systemFailure(error, "extract", archivePath);
    return {};
}

}  // namespace gambix::platform

#include "platform/zip_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string_view>
#include <utility>

#include "platform/descriptor_io.h"
#include "platform/file_system.h"

namespace gambix::platform {

namespace {

struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};

// A directory descriptor, closed at the end of scope.
class Directory {
  public:
    explicit Directory(int fd) : fd_(fd) {}
    ~Directory() {
        if (fd_ >= 0) ::close(fd_);
    }
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;
    Directory(Directory&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Directory& operator=(Directory&& other) noexcept {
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
// folder cannot be made or entered (failed is then set).
Directory enterFolders(int target, const std::vector<std::string_view>& parts, std::size_t count,
                       std::vector<ExtractedEntry>& made, bool& failed) {
    Directory current(::dup(target));
    for (std::size_t i = 0; i < count && current.fd() >= 0; ++i) {
        const std::string name(parts[i]);
        if (::mkdirat(current.fd(), name.c_str(), 0777) == 0) {
            made.push_back({joinComponents(parts, i + 1), true});
        } else if (errno != EEXIST) {
            failed = true;
            return Directory(-1);
        }
        current = Directory(
            ::openat(current.fd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (current.fd() < 0 && errno != ENOTDIR && errno != ELOOP) failed = true;
    }
    return current;
}

enum class Written { done, passedOver, failed };

// Copies the current entry's data into a new file of the folder; the file
// is removed again when the copy fails. A file already there is left as it
// is.
Written extractEntry(archive* a, int folder, const std::string& name, bool& archiveBroken) {
    const int fd =
        ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        archive_read_data_skip(a);
        return errno == EEXIST ? Written::passedOver : Written::failed;
    }
    bool ok = true;
    char buffer[1 << 16];
    for (;;) {
        la_ssize_t got = archive_read_data(a, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            ok = false;
            if (got == ARCHIVE_FATAL) archiveBroken = true;
            break;
        }
        if (!writeFully(fd, buffer, static_cast<std::size_t>(got))) {
            ok = false;
            break;
        }
    }
    if (::close(fd) != 0) ok = false;
    if (!ok) ::unlinkat(folder, name.c_str(), 0);
    return ok ? Written::done : Written::failed;
}

}  // namespace

bool extractZipArchive(const std::string& archivePath, const std::string& targetDir,
                       std::vector<ExtractedEntry>& made) {
    const Utf8Locale utf8;
    std::unique_ptr<archive, ArchiveCloser> a(archive_read_new());
    if (!a) return false;
    archive_read_support_format_zip(a.get());
    if (archive_read_open_filename(a.get(), archivePath.c_str(), 1 << 16) != ARCHIVE_OK)
        return false;
    const Directory target(
        ::open(targetDir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (target.fd() < 0) return false;

    bool complete = true;
    for (;;) {
        archive_entry* entry = nullptr;
        int status = archive_read_next_header(a.get(), &entry);
        if (status == ARCHIVE_EOF) break;
        if (status == ARCHIVE_FATAL) {
            complete = false;
            break;
        }
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
            complete = false;
            continue;
        }
        const auto type = archive_entry_filetype(entry);
        const char* stored = entryName(entry);
        const auto parts = pathComponents(stored == nullptr ? "" : stored);
        if ((type != AE_IFREG && type != AE_IFDIR) || parts.empty()) {
            archive_read_data_skip(a.get());
            continue;
        }
        bool failed = false;
        if (type == AE_IFDIR) {
            enterFolders(target.fd(), parts, parts.size(), made, failed);
            if (failed) complete = false;
            archive_read_data_skip(a.get());
            continue;
        }
        const Directory folder = enterFolders(target.fd(), parts, parts.size() - 1, made, failed);
        if (failed) complete = false;
        if (folder.fd() < 0) {
            archive_read_data_skip(a.get());
            continue;
        }
        bool broken = false;
        const std::string name(parts.back());
        switch (extractEntry(a.get(), folder.fd(), name, broken)) {
            case Written::done:
                made.push_back({joinComponents(parts, parts.size()), false});
                break;
            case Written::passedOver:
                break;
            case Written::failed:
                complete = false;
                break;
        }
        if (broken) break;
    }
    return complete;
}

}  // namespace gambix::platform

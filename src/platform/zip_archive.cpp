#include "platform/zip_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string_view>

#include "platform/descriptor_io.h"
#include "platform/file_system.h"

namespace gambix::platform {

namespace {

struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};

// Copies the current entry's data into a new file; false on any failure,
// in which case the file is removed again.
bool extractEntry(archive* a, const std::string& path, bool& archiveBroken) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        archive_read_data_skip(a);
        return false;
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
    if (!ok) removeFile(path);
    return ok;
}

}  // namespace

bool extractZipArchive(const std::string& archivePath, const std::string& targetDir) {
    std::unique_ptr<archive, ArchiveCloser> a(archive_read_new());
    if (!a) return false;
    archive_read_support_format_zip(a.get());
    if (archive_read_open_filename(a.get(), archivePath.c_str(), 1 << 16) != ARCHIVE_OK)
        return false;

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
        const char* stored = archive_entry_pathname(entry);
        if (archive_entry_filetype(entry) != AE_IFREG || stored == nullptr) {
            archive_read_data_skip(a.get());
            continue;
        }
        std::string_view name = stored;
        if (auto slash = name.rfind('/'); slash != std::string_view::npos)
            name.remove_prefix(slash + 1);
        if (name.empty() || name == "." || name == "..") {
            archive_read_data_skip(a.get());
            continue;
        }
        bool broken = false;
        if (!extractEntry(a.get(), joinPath(targetDir, name), broken)) complete = false;
        if (broken) break;
    }
    return complete;
}

}  // namespace gambix::platform

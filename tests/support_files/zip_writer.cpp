/*
 * Writes the given entries, in their order, to a ZIP file through libarchive. Format and options
 * are set before the file is opened, then each entry sends its header before its data, and the
 * first failed step ends the call with false.
 */
#include "support_files/zip_writer.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace gambix::testing {

bool writeZip(const std::string& path, const std::vector<ZipEntry>& entries, bool zip64) {
    // The deleter frees the archive on the early returns too.
    std::unique_ptr<archive, int (*)(archive*)> a(archive_write_new(), archive_write_free);
    if (archive_write_set_format_zip(a.get()) != ARCHIVE_OK) return false;
    if (zip64 && archive_write_set_format_option(a.get(), "zip", "zip64", "1") != ARCHIVE_OK)
        return false;
    if (archive_write_open_filename(a.get(), path.c_str()) != ARCHIVE_OK) return false;
    for (const auto& e : entries) {
        std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(),
                                                                       archive_entry_free);
        archive_entry_set_pathname(entry.get(), e.name.c_str());
        switch (e.kind) {
            case ZipEntry::Kind::file:
                archive_entry_set_filetype(entry.get(), AE_IFREG);
                archive_entry_set_perm(entry.get(), 0644);
                // The size has to be known before the header is written, as libarchive limits the
                // entry's data to it.
                archive_entry_set_size(entry.get(), static_cast<la_int64_t>(e.content.size()));
                break;
            case ZipEntry::Kind::directory:
                archive_entry_set_filetype(entry.get(), AE_IFDIR);
                archive_entry_set_perm(entry.get(), 0755);
                break;
            case ZipEntry::Kind::symlink:
                archive_entry_set_filetype(entry.get(), AE_IFLNK);
                archive_entry_set_perm(entry.get(), 0777);
                // A link's target travels in the header, so no data follows for it below.
                archive_entry_set_symlink(entry.get(), e.content.c_str());
                break;
        }
        if (archive_write_header(a.get(), entry.get()) != ARCHIVE_OK) return false;
        if (e.kind == ZipEntry::Kind::file && !e.content.empty() &&
            archive_write_data(a.get(), e.content.data(), e.content.size()) < 0) {
            return false;
        }
    }
    // Closing writes the central directory, so its result counts; the deleter would drop it.
    return archive_write_close(a.get()) == ARCHIVE_OK;
}

}  // namespace gambix::testing

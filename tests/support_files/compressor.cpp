#include "support_files/compressor.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <vector>

namespace gambix::testing {

std::string compressed(platform::Compression format, std::string_view bytes) {
    std::unique_ptr<archive, int (*)(archive*)> a(archive_write_new(), archive_write_free);
    int added = ARCHIVE_FATAL;
    switch (format) {
        case platform::Compression::gzip:
            added = archive_write_add_filter_gzip(a.get());
            break;
        case platform::Compression::bzip2:
            added = archive_write_add_filter_bzip2(a.get());
            break;
        case platform::Compression::xz:
            added = archive_write_add_filter_xz(a.get());
            break;
        case platform::Compression::zstd:
            added = archive_write_add_filter_zstd(a.get());
            break;
        case platform::Compression::none:
            break;
    }
    if (added != ARCHIVE_OK || archive_write_set_format_raw(a.get()) != ARCHIVE_OK) return {};
    // The raw format writes the one entry's data and nothing else; its
    // buffer is sized for the worst case of incompressible input.
    std::vector<char> out(bytes.size() + bytes.size() / 2 + (1 << 16));
    std::size_t used = 0;
    archive_write_set_bytes_in_last_block(a.get(), 1);
    if (archive_write_open_memory(a.get(), out.data(), out.size(), &used) != ARCHIVE_OK) return {};
    std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(),
                                                                   archive_entry_free);
    archive_entry_set_pathname(entry.get(), "data");
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_size(entry.get(), static_cast<la_int64_t>(bytes.size()));
    if (archive_write_header(a.get(), entry.get()) != ARCHIVE_OK) return {};
    if (!bytes.empty() && archive_write_data(a.get(), bytes.data(), bytes.size()) < 0) return {};
    if (archive_write_close(a.get()) != ARCHIVE_OK) return {};
    return std::string(out.data(), used);
}

}  // namespace gambix::testing

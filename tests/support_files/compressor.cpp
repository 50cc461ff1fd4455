/*
 * Makes compressed test data in two separate ways. The function compressed drives a libarchive
 * writer wholly in memory, while toolCompressed and toolDecompressed both go through runTool,
 * which hands the bytes to the format's command line program by way of files in a temporary
 * directory. The library path reports failure as an empty string. The tool path reports a missing
 * program as an empty optional, so that case stays distinct from a program that wrote nothing.
 */
#include "support_files/compressor.h"

#include <archive.h>
#include <archive_entry.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "support_files/test_support.h"

namespace gambix::testing {

std::string compressed(platform::Compression format, std::string_view bytes) {
    std::unique_ptr<archive, int (*)(archive*)> a(archive_write_new(), archive_write_free);
    // Stays at failure unless a filter gets added, so Compression::none ends in the empty return
    // below.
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
    // libarchive keeps this address and counts the written bytes through it; the total is final
    // only after the close.
    std::size_t used = 0;
    // A last block of any length is allowed, so no padding follows the compressed stream in the
    // buffer.
    archive_write_set_bytes_in_last_block(a.get(), 1);
    if (archive_write_open_memory(a.get(), out.data(), out.size(), &used) != ARCHIVE_OK) return {};
    std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(),
                                                                   archive_entry_free);
    archive_entry_set_pathname(entry.get(), "data");
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_size(entry.get(), static_cast<la_int64_t>(bytes.size()));
    if (archive_write_header(a.get(), entry.get()) != ARCHIVE_OK) return {};
    // Empty input skips only the data call; the header and the close still run.
    if (!bytes.empty() && archive_write_data(a.get(), bytes.data(), bytes.size()) < 0) return {};
    // Closing flushes what the filter still holds and its trailer, so it has to succeed before
    // `used` is read.
    if (archive_write_close(a.get()) != ARCHIVE_OK) return {};
    return std::string(out.data(), used);
}

namespace {

const char* toolOf(platform::Compression format) {
    switch (format) {
        case platform::Compression::gzip:
            return "gzip";
        case platform::Compression::bzip2:
            return "bzip2";
        case platform::Compression::xz:
            return "xz";
        case platform::Compression::zstd:
            return "zstd";
        case platform::Compression::none:
            break;
    }
    return nullptr;
}

// The tool reads standard input and writes standard output, both redirected to files: gzip with
// "-dc" runs as gzip -dc <'.../in' >'.../out' 2>/dev/null.
std::optional<std::string> runTool(platform::Compression format, const char* options,
                                   std::string_view bytes) {
    const char* tool = toolOf(format);
    if (tool == nullptr) return std::nullopt;
    const std::string probe = std::string("command -v ") + tool + " >/dev/null 2>&1";
    // The shell's own lookup decides whether the tool exists; if it finds none, the call ends
    // before any file is written.
    if (std::system(probe.c_str()) != 0) return std::nullopt;
    const TempDir dir;
    const std::string in = dir.file("in");
    const std::string out = dir.file("out");
    writeFile(in, bytes);
    // The exit status says only whether the input was whole; what was
    // written out is the answer either way.
    const std::string command =
        std::string(tool) + " " + options + " <'" + in + "' >'" + out + "' 2>/dev/null";
    [[maybe_unused]] const int status = std::system(command.c_str());
    return readFile(out);
}

}  // namespace

std::optional<std::string> toolCompressed(platform::Compression format, std::string_view bytes) {
    return runTool(format, "-c", bytes);
}

std::optional<std::string> toolDecompressed(platform::Compression format, std::string_view bytes) {
    return runTool(format, "-dc", bytes);
}

}  // namespace gambix::testing

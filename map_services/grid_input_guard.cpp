#include "grid_input_guard.h"

#include "grid_input_file.h"

#include <cpl_error.h>
#include <cpl_string.h>
#include <cpl_vsi.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>

namespace quorvel {
namespace {

std::mutex refusalMutex;
std::optional<GuardRefusal> firstRefusal;

// The machine's own files for GDAL, through its documented plugin interface, in place of
// its own handler of names without a prefix: opening an existing file is looked at
// first, in any mode (a raw band opens its file for update where it may, and a FIFO
// opened so does not wait at the open but at the first read). The files themselves are
// the C library's streams, as GDAL's own handler has them.
struct File {
    FILE* stream;
    vsi_l_offset at = 0;  // where the stream stands, so that a seek to there costs nothing
    enum { Neither, Reading, Writing } last = Neither;
};

File& fileOf(void* file) { return *static_cast<File*>(file); }

// A stream that switches between reading and writing must be positioned in between.
bool switchTo(File& file, decltype(File::last) next) {
    const bool positioned = file.last == next || file.last == File::Neither ||
                            ::fseeko(file.stream, static_cast<off_t>(file.at), SEEK_SET) == 0;
    file.last = next;
    return positioned;
}

void* openFile(void*, const char* name, const char* access) {
    if (auto problem = fileProblem(name)) {
        {
            const std::lock_guard lock(refusalMutex);
            if (!firstRefusal) firstRefusal = GuardRefusal{name, *problem};
        }
        CPLError(CE_Failure, CPLE_OpenFailed, "%s: %s", name, problem->c_str());
        errno = EACCES;
        return nullptr;
    }
    // Binary in any case; a file GDAL opens stays closed to programs it starts.
    std::string mode = access;
    if (mode.find('b') == std::string::npos) mode += 'b';
    FILE* stream = std::fopen(name, (mode + 'e').c_str());
    if (!stream) return nullptr;
    auto* file = new File{stream};
    if (mode.front() == 'a') file->at = static_cast<vsi_l_offset>(::ftello(stream));
    return file;
}

int statFile(void*, const char* name, VSIStatBufL* info, int) { return ::stat64(name, info); }

char** readFolder(void*, const char* name, int most) {
    DIR* folder = ::opendir(*name ? name : ".");
    if (!folder) return nullptr;
    CPLStringList names;
    while (const dirent* entry = ::readdir(folder)) {
        names.AddString(entry->d_name);
        if (most > 0 && names.size() > most) break;
    }
    ::closedir(folder);
    return names.StealList();
}

vsi_l_offset tellFile(void* file) { return fileOf(file).at; }

int seekFile(void* handle, vsi_l_offset offset, int whence) {
    File& file = fileOf(handle);
    if (whence == SEEK_SET && offset == file.at && file.last != File::Writing) return 0;
    if (whence == SEEK_CUR) {
        offset += file.at;
        whence = SEEK_SET;
    }
    if (::fseeko(file.stream, static_cast<off_t>(offset), whence) != 0) return -1;
    file.at = static_cast<vsi_l_offset>(::ftello(file.stream));
    file.last = File::Neither;
    return 0;
}

size_t readFile(void* handle, void* into, size_t size, size_t count) {
    File& file = fileOf(handle);
    if (size == 0 || !switchTo(file, File::Reading)) return 0;
    const size_t read = std::fread(into, size, count, file.stream);
    // A short read may end inside an item: where the stream stands is asked.
    file.at = read == count ? file.at + read * size : static_cast<vsi_l_offset>(::ftello(file.stream));
    return read;
}

int endOfFile(void* file) { return std::feof(fileOf(file).stream); }

size_t writeFile(void* handle, const void* from, size_t size, size_t count) {
    File& file = fileOf(handle);
    if (size == 0 || !switchTo(file, File::Writing)) return 0;
    const size_t written = std::fwrite(from, size, count, file.stream);
    file.at = written == count ? file.at + written * size : static_cast<vsi_l_offset>(::ftello(file.stream));
    return written;
}

int flushFile(void* file) { return std::fflush(fileOf(file).stream); }

int truncateFile(void* handle, vsi_l_offset size) {
    File& file = fileOf(handle);
    if (std::fflush(file.stream) != 0) return -1;
    return ::ftruncate(::fileno(file.stream), static_cast<off_t>(size));
}

int closeFile(void* handle) {
    File* file = &fileOf(handle);
    const int closed = std::fclose(file->stream);
    delete file;
    return closed;
}

int unlinkFile(void*, const char* name) { return ::unlink(name); }
int renameFile(void*, const char* from, const char* to) { return std::rename(from, to); }
int makeFolder(void*, const char* name, long mode) { return ::mkdir(name, static_cast<mode_t>(mode)); }
int removeFolder(void*, const char* name) { return ::rmdir(name); }

}  // namespace

void guardGdalFiles() {
    static std::once_flag once;
    std::call_once(once, [] {
        VSIFilesystemPluginCallbacksStruct* files = VSIAllocFilesystemPluginCallbacksStruct();
        files->open = openFile;
        files->stat = statFile;
        files->read_dir = readFolder;
        files->tell = tellFile;
        files->seek = seekFile;
        files->read = readFile;
        files->eof = endOfFile;
        files->write = writeFile;
        files->flush = flushFile;
        files->truncate = truncateFile;
        files->close = closeFile;
        files->unlink = unlinkFile;
        files->rename = renameFile;
        files->mkdir = makeFolder;
        files->rmdir = removeFolder;
        // The empty prefix: the handler of every name no other handler claims.
        VSIInstallPluginHandler("", files);
        VSIFreeFilesystemPluginCallbacksStruct(files);
    });
}

std::optional<GuardRefusal> takeGuardRefusal() {
    const std::lock_guard lock(refusalMutex);
    auto refusal = firstRefusal;
    firstRefusal.reset();
    return refusal;
}

}  // namespace quorvel

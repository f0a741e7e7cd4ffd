/*
 * Puts a handler of its own in the place of GDAL's handler for names without a prefix, which runs
 * fileProblem() on a name before the open goes on to the old handler. guardGdalFiles() installs
 * it, and has to run before the opens that are to be looked at. A refused open fails with a GDAL
 * error and also leaves its file and reason in state shared by the process, where
 * takeGuardRefusal() collects and clears it.
 */
#include "gdal_file_guard.h"

#include "input_file.h"

#include <cpl_error.h>
#include <cpl_vsi_virtual.h>

#include <mutex>

namespace quorvel {
namespace {

// Held for each access to firstRefusal, since files may be opened from several threads.
std::mutex refusalMutex;
// Later refusals do not replace it: of two bad sources in one VRT, the one met first is reported.
std::optional<GuardRefusal> firstRefusal;

// GDAL's own handler of local files, asked for everything; opening an existing file is
// looked at first, in any mode: a raw band opens its file for update where it may, and a
// FIFO opened so does not wait at the open but at the first read.
class GuardedFiles final : public VSIFilesystemHandler {
public:
    // Takes over local, which the destructor deletes, so the caller must not delete it as well.
    explicit GuardedFiles(VSIFilesystemHandler* local) : local_(local) {}
    ~GuardedFiles() override { delete local_; }
    GuardedFiles(const GuardedFiles&) = delete;
    GuardedFiles& operator=(const GuardedFiles&) = delete;

    VSIVirtualHandle* Open(const char* name, const char* access, bool setError, CSLConstList options) override {
        if (name) {
            if (auto problem = fileProblem(name)) {
                {
                    // Released before CPLError, which runs the installed error handler: one that
                    // called takeGuardRefusal() would otherwise deadlock on this mutex.
                    const std::lock_guard lock(refusalMutex);
                    if (!firstRefusal) firstRefusal = GuardRefusal{name, *problem};
                }
                CPLError(CE_Failure, CPLE_OpenFailed, "%s: %s", name, problem->c_str());
                return nullptr;
            }
        }
        return local_->Open(name, access, setError, options);
    }
    // From here on calls pass straight through. An operation left without an override would get
    // the base class's default, not the local handler's behaviour.
    int Stat(const char* name, VSIStatBufL* info, int flags) override { return local_->Stat(name, info, flags); }
    int Unlink(const char* name) override { return local_->Unlink(name); }
    int* UnlinkBatch(CSLConstList files) override { return local_->UnlinkBatch(files); }
    int Mkdir(const char* name, long mode) override { return local_->Mkdir(name, mode); }
    int Rmdir(const char* name) override { return local_->Rmdir(name); }
    int RmdirRecursive(const char* name) override { return local_->RmdirRecursive(name); }
    char** ReadDir(const char* name) override { return local_->ReadDir(name); }
    char** ReadDirEx(const char* name, int maxFiles) override { return local_->ReadDirEx(name, maxFiles); }
    char** SiblingFiles(const char* name) override { return local_->SiblingFiles(name); }
    int Rename(const char* from, const char* to) override { return local_->Rename(from, to); }
    int IsCaseSensitive(const char* name) override { return local_->IsCaseSensitive(name); }
    GIntBig GetDiskFreeSpace(const char* name) override { return local_->GetDiskFreeSpace(name); }
    int SupportsSparseFiles(const char* name) override { return local_->SupportsSparseFiles(name); }
    int HasOptimizedReadMultiRange(const char* name) override { return local_->HasOptimizedReadMultiRange(name); }
    const char* GetActualURL(const char* name) override { return local_->GetActualURL(name); }
    const char* GetOptions() override { return local_->GetOptions(); }
    VSIDIR* OpenDir(const char* name, int depth, const char* const* options) override {
        return local_->OpenDir(name, depth, options);
    }
    bool IsLocal(const char* name) override { return local_->IsLocal(name); }
    bool SupportsSequentialWrite(const char* name, bool temporary) override {
        return local_->SupportsSequentialWrite(name, temporary);
    }
    bool SupportsRandomWrite(const char* name, bool temporary) override {
        return local_->SupportsRandomWrite(name, temporary);
    }
    bool SupportsRead(const char* name) override { return local_->SupportsRead(name); }

private:
    VSIFilesystemHandler* local_;
};

}  // namespace

void guardGdalFiles() {
    // A second installation would find the guard itself as the handler of "/" and wrap it once
    // more, checking each file twice.
    static std::once_flag once;
    std::call_once(once, [] {
        // The handler of names without a prefix of their own; the empty prefix replaces it.
        VSIFilesystemHandler* local = VSIFileManager::GetHandler("/");
        VSIFileManager::InstallHandler("", new GuardedFiles(local));
    });
}

// Copies and clears under one lock, so that a refusal recorded by another thread in between is not
// lost.
std::optional<GuardRefusal> takeGuardRefusal() {
    const std::lock_guard lock(refusalMutex);
    auto refusal = firstRefusal;
    firstRefusal.reset();
    return refusal;
}

}  // namespace quorvel

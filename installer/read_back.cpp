// ReadBackFiles: the files shared out to the caller's thread and its workers.
#include "installer/read_back.h"

#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <vector>

#include "base/owners.h"

namespace velmora {

namespace {

// Each reader's buffer. A larger one was no faster: the time goes to the opens, the copy out of
// the cache and the CRC.
constexpr size_t kPiece = 64u << 10;
// The workers' stacks need little: a read loop and zlib's CRC.
constexpr SIZE_T kWorkerStack = 64u << 10;

// A failure to open or read, with the cause NotFound for a file that is not there.
Status Failure(const std::wstring& path) {
    const DWORD code = ::GetLastError();
    return Status::Failed(path, code, IsNotFound(code) ? Cause::NotFound : Cause::Windows);
}

Result<FileSum> ReadFileBack(const std::wstring& path, std::vector<std::byte>& buffer) {
    UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return Failure(path);
    FileSum reading;
    uLong sum = crc32(0L, Z_NULL, 0);
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(file.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr))
            return Failure(path);
        if (read == 0) break;
        sum = crc32(sum, reinterpret_cast<const Bytef*>(buffer.data()), read);
        reading.size += read;
    }
    reading.crc32 = static_cast<uint32_t>(sum);
    return reading;
}

// The work of one check: each reader takes the next file not yet taken, until none is left.
// Every reading has its own slot, written by the one reader that took the file.
struct SharedWork {
    const std::vector<std::wstring>& paths;
    std::vector<Result<FileSum>>& readings;
    volatile LONG next = 0;

    void ReadUntilDone() {
        std::vector<std::byte> buffer(kPiece);
        for (;;) {
            const LONG index = ::InterlockedIncrement(&next) - 1;
            if (index >= static_cast<LONG>(paths.size())) return;
            readings[static_cast<size_t>(index)] = ReadFileBack(paths[static_cast<size_t>(index)], buffer);
        }
    }
    static DWORD WINAPI WorkerMain(void* self) {
        static_cast<SharedWork*>(self)->ReadUntilDone();
        return 0;
    }
};

}  // namespace

std::vector<Result<FileSum>> ReadBackFiles(const std::vector<std::wstring>& paths, int readers) {
    std::vector<Result<FileSum>> readings(paths.size(), Result<FileSum>(FileSum{}));
    SharedWork work{paths, readings};
    // A worker that cannot be made leaves its share to the others; the caller reads in any case.
    std::vector<UniqueHandle> workers;
    std::vector<HANDLE> running;
    const int wanted = std::min<int>(readers, static_cast<int>(paths.size())) - 1;
    for (int i = 0; i < wanted; ++i) {
        UniqueHandle worker(::CreateThread(nullptr, kWorkerStack, &SharedWork::WorkerMain, &work,
                                           STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
        if (!worker) break;
        running.push_back(worker.Get());
        workers.push_back(std::move(worker));
    }
    work.ReadUntilDone();
    // The workers write their readings before they end; the wait makes them visible here.
    if (!running.empty())
        ::WaitForMultipleObjects(static_cast<DWORD>(running.size()), running.data(), TRUE, INFINITE);
    return readings;
}

}  // namespace velmora

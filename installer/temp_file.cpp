// TemporaryFile: the write-beside-then-rename step shared by the file writer and the unpacker.
#include "installer/temp_file.h"

#include <algorithm>

namespace velmora {

namespace {

// A name that differs between processes and between calls; CREATE_NEW settles any clash.
std::wstring CandidateName() {
    static DWORD counter = 0;
    const DWORD seed = ::GetTickCount() ^ (::GetCurrentProcessId() << 16);
    DWORD value = seed + ++counter * 0x9E3779B9u;
    std::wstring name = L"vlm00000000.tmp";
    for (size_t digit = 10; digit >= 3; --digit, value >>= 4) name[digit] = L"0123456789abcdef"[value & 15];
    return name;
}

// Largest piece handed to one WriteFile; some network redirectors refuse very large writes.
constexpr size_t kMaxWrite = 16u << 20;

}  // namespace

std::wstring FolderPrefix(const std::wstring& path) {
    const size_t end = path.find_last_of(L"\\/:");
    return end == std::wstring::npos ? std::wstring() : path.substr(0, end + 1);
}

Status TemporaryFile::Create(const std::wstring& targetPath, DWORD attributes) {
    Discard();
    target_ = targetPath;
    const std::wstring folder = FolderPrefix(targetPath);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring candidate = folder + CandidateName();
        file_.Reset(
            ::CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr));
        if (file_) {
            path_ = std::move(candidate);
            return Status::Ok();
        }
        const DWORD code = ::GetLastError();
        if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) return Status::Failed(target_, code);
    }
    return Status::Failed(target_, ERROR_FILE_EXISTS);
}

Status TemporaryFile::Write(std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
        const DWORD piece = static_cast<DWORD>(std::min(bytes.size(), kMaxWrite));
        DWORD written = 0;
        if (!::WriteFile(file_.Get(), bytes.data(), piece, &written, nullptr))
            return Status::LastError(target_);
        if (written == 0) return Status::Failed(target_, ERROR_WRITE_FAULT);
        bytes = bytes.subspan(std::min<size_t>(written, bytes.size()));
    }
    return Status::Ok();
}

Status TemporaryFile::Commit() {
    if (!::FlushFileBuffers(file_.Get())) return Status::LastError(target_);
    return CommitFlushed();
}

Status TemporaryFile::CommitFlushed() {
    // Closed by hand: a close that fails (a network drive losing the last bytes) must count.
    if (!::CloseHandle(file_.Release())) return Status::LastError(target_);
    if (!::MoveFileExW(path_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return Status::LastError(target_);
    path_.clear();
    return Status::Ok();
}

void TemporaryFile::Discard() {
    file_.Reset();
    if (path_.empty()) return;
    // A temporary file made with the read-only attribute cannot be deleted until it is cleared.
    ::SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(path_.c_str());
    path_.clear();
}

}  // namespace velmora

// TemporaryFile: the write-beside-then-rename step shared by the file writer and the unpacker.
#include "installer/temp_file.h"

#include <algorithm>
#include <cwctype>

#include "base/path.h"
#include "installer/disk_door.h"

namespace velmora {

namespace {

bool SameLetters(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return ::towlower(x) == ::towlower(y);
           });
}

// Largest piece handed to one WriteFile; some network redirectors refuse very large writes.
constexpr size_t kMaxWrite = 16u << 20;

}  // namespace

// CREATE_NEW settles any clash of two names.
std::wstring NewTemporaryName() {
    static DWORD counter = 0;
    const DWORD seed = ::GetTickCount() ^ (::GetCurrentProcessId() << 16);
    DWORD value = seed + ++counter * 0x9E3779B9u;
    std::wstring name = std::wstring(kTemporaryNamePrefix) + std::wstring(kTemporaryNameDigits, L'0') +
                        std::wstring(kTemporaryNameSuffix);
    for (size_t digit = kTemporaryNamePrefix.size() + kTemporaryNameDigits - 1;
         digit >= kTemporaryNamePrefix.size(); --digit, value >>= 4)
        name[digit] = L"0123456789abcdef"[value & 15];
    return name;
}

bool IsTemporaryName(std::wstring_view name) {
    if (name.size() != kTemporaryNameLength) return false;
    if (!SameLetters(name.substr(0, kTemporaryNamePrefix.size()), kTemporaryNamePrefix)) return false;
    if (!SameLetters(name.substr(name.size() - kTemporaryNameSuffix.size()), kTemporaryNameSuffix))
        return false;
    const std::wstring_view digits = name.substr(kTemporaryNamePrefix.size(), kTemporaryNameDigits);
    return std::all_of(digits.begin(), digits.end(), [](wchar_t c) { return ::iswxdigit(c) && c < 128; });
}

std::vector<std::wstring> RemoveTemporaryLeftovers(const OpenFolder& folder) {
    std::vector<std::wstring> stayed;
    WIN32_FIND_DATAW found{};
    UniqueFind search(
        ::FindFirstFileW(folder.PathOf(std::wstring(kTemporaryNamePrefix) + L"*").c_str(), &found));
    if (!search) return stayed;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !IsTemporaryName(found.cFileName))
            continue;
        // Best effort: a leftover that cannot go now goes in a later run.
        if (!RemoveFile(folder, found.cFileName, {}).ok()) stayed.emplace_back(found.cFileName);
    } while (::FindNextFileW(search.Get(), &found));
    return stayed;
}

Status TemporaryFile::Create(const OpenFolder& folder, std::wstring_view name, DWORD attributes) {
    Discard();
    folder_ = &folder;
    target_ = folder.PathOf(name);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring candidate = NewTemporaryName();
        file_.Reset(::CreateFileW(folder.PathOf(candidate).c_str(), GENERIC_WRITE | DELETE, 0, nullptr,
                                  CREATE_NEW, attributes, nullptr));
        if (file_) {
            name_ = std::move(candidate);
            // Made by its name: it must be in the folder that is held, not wherever that name leads
            // now (Wine lets a folder be swapped for a link while it is open).
            if (Status own = folder.CheckOwn(file_.Get(), name_); !own) {
                Discard();
                return Status::Failed(target_, own.failure().code);
            }
            return Status::Ok();
        }
        const DWORD code = ::GetLastError();
        if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) return Status::Failed(target_, code);
    }
    return Status::Failed(target_, ERROR_FILE_EXISTS);
}

Status TemporaryFile::Write(std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
        // The limit is applied before the cast, so a huge span cannot be cut short by DWORD: 40 MB
        // goes out as 16, 16 and 8.
        const DWORD piece = static_cast<DWORD>(std::min(bytes.size(), kMaxWrite));
        DWORD written = 0;
        if (!::WriteFile(file_.Get(), bytes.data(), piece, &written, nullptr))
            return Status::LastError(target_);
        // Without this the loop would never end.
        if (written == 0) return Status::Failed(target_, ERROR_WRITE_FAULT);
        bytes = bytes.subspan(std::min<size_t>(written, bytes.size()));
    }
    return Status::Ok();
}

Status TemporaryFile::Commit(const HeldFileWait& wait, OldTarget old, DWORD attributesAfter) {
    if (!::FlushFileBuffers(file_.Get())) return Status::LastError(target_);
    return CommitFlushed(wait, old, attributesAfter);
}

Status TemporaryFile::CommitFlushed(const HeldFileWait& wait, OldTarget old, DWORD attributesAfter) {
    const std::wstring_view targetName = BareName(target_);
    if (Status moved = MoveOpenFileOver(file_.Get(), *folder_, targetName, old, wait); !moved) return moved;
    name_.clear();
    if (attributesAfter)
        if (Status set = SetAttributesOf(file_.Get(), target_, attributesAfter); !set) return set;
    // Closed by hand: a close that fails (a network drive losing the last bytes) must count.
    if (!::CloseHandle(file_.Release())) return Status::LastError(target_);
    return Status::Ok();
}

void TemporaryFile::Discard() {
    if (file_ && !name_.empty()) {
        // Whatever its attributes (it may carry an entry's read-only one): cleared through the
        // handle, then deleted on close. One left is removed by a later run, as the program's own
        // name pattern.
        const std::wstring path = folder_->PathOf(name_);
        (void)SetAttributesOf(file_.Get(), path, FILE_ATTRIBUTE_NORMAL);
        FILE_DISPOSITION_INFO info{TRUE};
        (void)::SetFileInformationByHandle(file_.Get(), FileDispositionInfo, &info, sizeof info);
    }
    file_.Reset();
    name_.clear();
}

}  // namespace velmora

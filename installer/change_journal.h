// What a procedure really changed on the disk, recorded as each change is confirmed, so that a
// stop's message lists exactly what happened instead of what the run meant to do.
#pragma once

#include <string>
#include <vector>

namespace velmora {

class ChangeJournal {
   public:
    // Each name as the user knows it (a bare file name, or "g00 中的图片").
    // A file that was there and is gone now. One this run wrote and removed again leaves no
    // change behind.
    void Deleted(const std::wstring& name);
    // A file written in place: added, or replaced when `replaced` (it was there before the run).
    // Deleted again later, a replaced one counts as deleted, an added one as no change.
    void Written(const std::wstring& name, bool replaced = true);
    // A file this run wrote for its own use and could not remove again: it is still there.
    void LeftBehind(const std::wstring& name);

    const std::vector<std::wstring>& deleted() const { return deleted_; }
    const std::vector<std::wstring>& written() const { return written_; }
    const std::vector<std::wstring>& leftBehind() const { return leftBehind_; }
    bool empty() const { return deleted_.empty() && written_.empty() && leftBehind_.empty(); }

   private:
    std::vector<std::wstring> deleted_;
    std::vector<std::wstring> written_;
    std::vector<std::wstring> leftBehind_;
    std::vector<std::wstring> added_;  // the written files that were not there before the run
};

}  // namespace velmora

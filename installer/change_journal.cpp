// ChangeJournal: the changes in the order they were made, each name once.
#include "installer/change_journal.h"

#include <algorithm>

namespace velmora {

namespace {
void AddOnce(std::vector<std::wstring>& list, const std::wstring& name) {
    if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
}
}  // namespace

void ChangeJournal::Deleted(const std::wstring& name) {
    const bool added = std::erase(added_, name) > 0;
    if (std::erase(written_, name) > 0 && added) return;
    AddOnce(deleted_, name);
}

void ChangeJournal::Written(const std::wstring& name, bool replaced) {
    // A file deleted and then written again is there, with new bytes.
    const bool wasDeleted = std::erase(deleted_, name) > 0;
    const bool known = std::find(written_.begin(), written_.end(), name) != written_.end();
    if (!replaced && !wasDeleted && !known) AddOnce(added_, name);
    AddOnce(written_, name);
}

void ChangeJournal::LeftBehind(const std::wstring& name) {
    std::erase(written_, name);
    std::erase(added_, name);
    AddOnce(leftBehind_, name);
}

}  // namespace velmora

// The scanner test program (tests/scanner) started beside the installer: a stand-in for
// real-time antivirus that holds each new or changed file of a folder for a while.
#pragma once

#include <string>
#include <vector>

#include "base/owners.h"

namespace velmora::support {

class ScannerRun {
   public:
    // Starts `program` watching `folder` with its subfolders, each hold lasting `shortest` to
    // `longest` milliseconds as drawn from `seed`; its report goes to `report`. Returns once the
    // folder is watched (Watching), or the scanner could not start or ended.
    ScannerRun(const std::wstring& program, const std::wstring& folder, const std::wstring& report,
               unsigned seed, int shortest, int longest);
    // Stops the scanner when that was not done yet.
    ~ScannerRun() { Stop(); }
    ScannerRun(const ScannerRun&) = delete;
    ScannerRun& operator=(const ScannerRun&) = delete;

    bool Watching() const { return watching_; }
    // Lets go of every file and ends the scanner; the files it held, in the order it let them go
    // (a file held twice is named twice).
    std::vector<std::wstring> Stop();

   private:
    std::wstring report_;
    UniqueHandle ready_, stop_, process_;
    bool watching_ = false;
    std::vector<std::wstring> held_;
};

}  // namespace velmora::support

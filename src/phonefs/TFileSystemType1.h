#pragma once

#include "phonefs/TFileSystemType0.h"

#include <vector>

namespace hd::phonefs {

// Slot handsets that answer a sequence query before their slots are read.
class TFileSystemType1 : public TFileSystemType0 {
public:
    using TFileSystemType0::TFileSystemType0;

    base::ResultCode GetFileList(const std::string& path, PhoneFolder* folder) override;

    // The sequence query of a folder's kind; `numbers` receives what it listed.
    base::ResultCode GetFileSequence(int mediaKind, std::vector<int>& numbers);
};

// The numbers after `prefix` up to a 0 or the end of the line.
std::vector<int> ParseSequence(std::string_view answer, std::string_view prefix);

}  // namespace hd::phonefs

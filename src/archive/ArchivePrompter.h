#pragma once

#include "base/Prompter.h"

#include <map>
#include <string>
#include <vector>

namespace hd::archive {

// Nobody sits at an archive run to answer questions. The loaders' failure questions ("skip this
// record?") are answered Yes once for the same text and No from then on, so one bad record is
// passed over but a dead line cannot keep an area going; any other question gets its safe
// answer (No, Cancel). Everything shown is kept for the area's entry in the manifest.
class ArchivePrompter final : public base::Prompter {
public:
    base::Answer Show(const base::Message& message) override;
    void ShowException(const std::string& what) override { shown.push_back(what); }

    // What was shown since the last call.
    std::vector<std::string> Take();

    std::vector<std::string> shown;

private:
    std::map<std::string, int> m_failureYes;
};

}  // namespace hd::archive

#pragma once

#include <memory>
#include <string>

namespace hd::media::playback {

// A library loaded at run time, whose functions are looked up by name.
class SynthModule {
public:
    virtual ~SynthModule() = default;
    // The function's address, or nullptr when the library has no such name.
    virtual void* Symbol(const char* name) = 0;
};

// Loads libraries by file name: the platform's dynamic loader, looking in `folder` first and
// then where the system looks. Tests hand the synthesizer their own loader.
class ModuleLoader {
public:
    virtual ~ModuleLoader() = default;
    virtual std::unique_ptr<SynthModule> Load(const std::string& fileName) = 0;
};

class DynamicModuleLoader final : public ModuleLoader {
public:
    explicit DynamicModuleLoader(std::string folder = {}) : m_folder(std::move(folder)) {}
    std::unique_ptr<SynthModule> Load(const std::string& fileName) override;

private:
    std::string m_folder;
};

}  // namespace hd::media::playback

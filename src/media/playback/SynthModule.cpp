/*
 * Wraps the platform's dynamic loader (LoadLibrary and GetProcAddress on Windows, dlopen and dlsym
 * elsewhere) behind SynthModule, so a library is released when its DynamicModule is destroyed.
 * DynamicModuleLoader::Load tries the configured folder first and then the system's own search.
 */
#include "media/playback/SynthModule.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <filesystem>

namespace hd::media::playback {
namespace {

#ifdef _WIN32
using Handle = HMODULE;
Handle Open(const std::string& path) { return ::LoadLibraryA(path.c_str()); }
void* Find(Handle h, const char* name) { return reinterpret_cast<void*>(::GetProcAddress(h, name)); }
void Release(Handle h) { ::FreeLibrary(h); }
#else
using Handle = void*;
// RTLD_NOW resolves every symbol at load time, so unresolved references fail here and not at a
// later call. RTLD_LOCAL keeps the library's symbols out of lookups made for other libraries.
Handle Open(const std::string& path) { return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }
void* Find(Handle h, const char* name) { return ::dlsym(h, name); }
void Release(Handle h) { ::dlclose(h); }
#endif

class DynamicModule final : public SynthModule {
public:
    explicit DynamicModule(Handle handle) : m_handle(handle) {}
    // The module owns the handle, so addresses from Symbol must not be used after the module is
    // destroyed.
    ~DynamicModule() override { Release(m_handle); }
    void* Symbol(const char* name) override { return Find(m_handle, name); }

private:
    Handle m_handle;
};

}  // namespace

std::unique_ptr<SynthModule> DynamicModuleLoader::Load(const std::string& fileName) {
    // Only plain file names: a name never chooses a folder of its own.
    if (fileName.empty() || fileName.find_first_of("/\\") != std::string::npos) return nullptr;
    Handle handle = nullptr;
    std::error_code ec;
    if (!m_folder.empty()) {
        const auto beside = std::filesystem::path(m_folder) / fileName;
        // The folder is tried only when the file exists there. An error from exists leaves the
        // handle null, and the system search follows.
        if (std::filesystem::exists(beside, ec)) handle = Open(beside.string());
    }
    if (handle == nullptr) handle = Open(fileName);
    if (handle == nullptr) return nullptr;
    return std::make_unique<DynamicModule>(handle);
}

}  // namespace hd::media::playback

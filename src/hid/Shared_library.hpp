#pragma once
#include <string>

namespace kw {

// A shared library opened at run time (dlopen, LoadLibrary). Functions are looked up by name at every call,
// so a missing library or a missing function only makes that call unavailable.
class Shared_library {
public:
    explicit Shared_library(std::string name);
    ~Shared_library();
    Shared_library(const Shared_library&) = delete;
    Shared_library& operator=(const Shared_library&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    const std::string& name() const { return name_; }
    // nullptr when the library is not loaded or has no such function.
    void* symbol(const char* function) const;

    template <class F>
    F* function(const char* name) const
    {
        return reinterpret_cast<F*>(symbol(name));
    }

private:
    std::string name_;
    void* handle_ = nullptr;
};

} // namespace kw
